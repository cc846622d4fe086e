#pragma once

namespace purchase {

// Drops every singleton of the economy and its static state, storing nothing, so the
// next initPurchaseSystem starts from scratch (each test case starts clean this way).
void resetEconomyState();

}  // namespace purchase

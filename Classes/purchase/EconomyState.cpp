/*
 * Tears down the economy's singletons and static state; the lives go through destroyInstance
 * because stopLifeSystem would write their counters to the store.
 */
#include "purchase/EconomyState.h"

#include "purchase/ConfigSystem.h"
#include "purchase/DailyRewordSystem.h"
#include "purchase/LifeSystem.h"
#include "purchase/OnlineCounting.h"
#include "purchase/PropSystem.h"
#include "purchase/VirtualCoinSystem.h"

namespace purchase {

void resetEconomyState() {
    LifeSystem::destroyInstance();
    OnlineCounting::destroyOnlineCounting();
    PropSystem::stopPropSystem();
    DailyRewordSystem::reset();
    VirtualCoinSystem::reset();
    // Last: the systems above share its records.
    ConfigSystem::destroyInstance();
}

}  // namespace purchase

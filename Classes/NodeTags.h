#pragma once

// Tags and z-orders that one place sets and another looks up or relies on.
// The values are kept as they were: tests and the tutorial's order depend on them.

namespace tags {
// The panel of a shop or dialog screen that pops in and out.
constexpr int kDialogRoot = 12345;
// A pop-up over a screen: input on the play screen waits while one is open.
constexpr int kPopup = 10000;
// The icon of booster slot s (1 to 6) on the play screen is kBoosterIconBase + s.
constexpr int kBoosterIconBase = 10000;
// The tutorial's holder on the play screen (mascot and text).
constexpr int kTutorialHolder = 10001;
// The mascot of the play screen's counter.
constexpr int kGirl = 100000;

// Actions.
// A piece's hop of the idle hint; a touch stops it.
constexpr int kHintHopAction = 1000;
// The pet's return to its normal pose after a one-shot animation.
constexpr int kPetBackAction = 10001;
}  // namespace tags

namespace zorder {
// Copies of cleared pieces flying to the target panel, over the heads-up display.
constexpr int kFlyingCopy = 10000;
// The tutorial: the finger of a board step, the holder above it, the finger of a booster step above all.
constexpr int kTutorialBoardFinger = 10001;
constexpr int kTutorialHolder = 100000;
constexpr int kTutorialBoosterFinger = 100001;
// Inside the tutorial's holder: the mascot, its text above it.
constexpr int kTutorialMascot = 1000;
constexpr int kTutorialText = 1001;
// Lifts over the board's running z-order (KernelGame::nextZ): the reshuffle's swirl, and above
// it the no-more-moves veil and banner.
constexpr int kReshuffleSwirlLift = 20000;
constexpr int kDeadBoardBannerLift = 200000;
// The targets overview at a round's start and its dark backdrop, over everything of the play screen.
constexpr int kOverviewBackdrop = 999999;
constexpr int kOverview = 1000000;
}  // namespace zorder

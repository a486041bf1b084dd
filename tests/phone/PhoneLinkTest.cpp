// The phone's link: every transition from a table, what each state allows, and the one word
// moved by several threads at once.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "phone/PhoneLink.h"

namespace {

using S = TLinkState;
using C = TLinkChange;

constexpr uint32_t Now = 4; // the opening the rows start on

struct TTransition {
    S From;
    TLinkEvent Event;
    S To;
};

const TTransition Transitions[] = {
    {S::Closed, {C::PortOpened}, S::Opened},
    {S::HungClosed, {C::PortOpened}, S::Hung},
    {S::SimStoppedClosed, {C::PortOpened}, S::SimStopped},
    {S::Opened, {C::PortClosed}, S::Closed},
    {S::Connected, {C::PortClosed}, S::Closed},
    {S::Hung, {C::PortClosed}, S::HungClosed},
    {S::SimStopped, {C::PortClosed}, S::SimStoppedClosed},
    {S::Closed, {C::PortClosed}, S::Closed},
    {S::Connected, {C::PhoneHung}, S::HungClosed},
    {S::Opened, {C::PhoneHung}, S::HungClosed},
    {S::Hung, {C::PhoneHung}, S::HungClosed},
    {S::SimStopped, {C::PhoneHung}, S::SimStoppedClosed},
    {S::Opened, {C::ConnectAnswered, Now}, S::Connected},
    {S::Hung, {C::ConnectAnswered, Now}, S::Connected},
    {S::Connected, {C::ConnectAnswered, Now}, S::Connected},
    // A connect that began before the port opened again is no connect of this opening, but
    // the phone answered it: a hang is over.
    {S::Opened, {C::ConnectAnswered, Now - 1}, S::Opened},
    {S::Hung, {C::ConnectAnswered, Now - 1}, S::Opened},
    {S::HungClosed, {C::ConnectAnswered, Now}, S::Closed},
    {S::Closed, {C::ConnectAnswered, Now}, S::Closed},
    {S::SimStopped, {C::ConnectAnswered, Now}, S::SimStopped},
    {S::Opened, {C::SimStopped, 0, TSimStop::PinMissing}, S::SimStopped},
    {S::Hung, {C::SimStopped, 0, TSimStop::PukNeeded}, S::SimStopped},
    {S::Closed, {C::SimStopped, 0, TSimStop::PinRefused}, S::SimStoppedClosed},
    {S::Connected, {C::SendBegun}, S::Connected},
    {S::Hung, {C::SendEnded}, S::Hung},
};

TEST(PhoneLink, EveryTransitionOfTheTable)
{
    for (const TTransition& t : Transitions) {
        const TLinkSnapshot from{t.From, TSimStop::None, Now, false, true};
        const TLinkSnapshot to = AfterLinkEvent(from, t.Event);
        SCOPED_TRACE(std::string(LinkStateName(t.From)) + " + change " + std::to_string(static_cast<int>(t.Event.Change)));
        EXPECT_EQ(LinkStateName(to.State), std::string(LinkStateName(t.To)));
        EXPECT_EQ(to.Opening, t.Event.Change == C::PortOpened ? Now + 1 : Now) << "only an opening counts";
        EXPECT_EQ(to.Sending, t.Event.Change == C::SendBegun);
        EXPECT_EQ(to.SimStop, t.Event.Change == C::SimStopped ? t.Event.Stop : TSimStop::None);
    }
}

// The first SIM stop stays: each later connect is refused before it asks the SIM.
TEST(PhoneLink, TheFirstSimStopIsTheReasonKept)
{
    TLinkSnapshot link{S::Opened, TSimStop::None, 1, false, true};
    link = AfterLinkEvent(link, {C::SimStopped, 0, TSimStop::PinRefused});
    link = AfterLinkEvent(link, {C::SimStopped, 0, TSimStop::PukNeeded});
    link = AfterLinkEvent(link, {C::PortClosed});
    link = AfterLinkEvent(link, {C::PortOpened});
    EXPECT_EQ(link.State, S::SimStopped);
    EXPECT_EQ(link.SimStop, TSimStop::PinRefused);
    EXPECT_EQ(AfterLinkEvent({S::Opened}, {C::SimStopped, 0, TSimStop::None}).State, S::Opened);
}

TEST(PhoneLink, WhatEachStateAllows)
{
    struct TAllows {
        S State;
        bool PortOpen, Usable, AtSetUp, FrameSetUp, Hung;
    };
    const TAllows rows[] = {
        {S::Closed, false, false, false, false, false},
        {S::Opened, true, true, false, true, false},
        {S::Connected, true, true, true, true, false},
        {S::HungClosed, false, false, false, false, true},
        {S::Hung, true, false, false, false, true},
        {S::SimStoppedClosed, false, false, false, false, false},
        {S::SimStopped, true, false, false, false, false},
    };
    for (const TAllows& r : rows) {
        SCOPED_TRACE(LinkStateName(r.State));
        const TLinkSnapshot at{r.State, TSimStop::None, 1, false, true};
        TLinkSnapshot frames = at;
        frames.NeedsConnect = false;
        EXPECT_EQ(at.PortOpen(), r.PortOpen);
        EXPECT_EQ(at.Usable(), r.Usable);
        EXPECT_EQ(at.SetUp(), r.AtSetUp);
        EXPECT_EQ(frames.SetUp(), r.FrameSetUp);
        EXPECT_EQ(at.Hung(), r.Hung);
    }
}

// The word keeps every field apart, and events applied by several threads at once are each
// applied once: a send's hold and an opening never overwrite each other.
TEST(PhoneLink, OneWordMovedByManyThreads)
{
    TPhoneLink link(false);
    EXPECT_EQ(link.Now(), (TLinkSnapshot{S::Closed, TSimStop::None, 0, false, false}));
    constexpr int Openings = 20'000;
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        for (int i = 0; i < Openings; ++i) {
            link.Apply({C::PortOpened});
            link.Apply({C::PortClosed});
        }
    });
    threads.emplace_back([&] {
        for (int i = 0; i < Openings; ++i) {
            const TSendHold hold(link);
        }
    });
    for (std::thread& thread : threads)
        thread.join();
    link.Apply({C::PortOpened});
    link.Apply({C::SimStopped, 0, TSimStop::PukNeeded});
    EXPECT_EQ(link.Now(), (TLinkSnapshot{S::SimStopped, TSimStop::PukNeeded, Openings + 1, false, false}));
}

} // namespace

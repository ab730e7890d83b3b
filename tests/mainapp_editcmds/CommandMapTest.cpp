// The command map on its own: a command runs only while its rule enables it
// at that moment, whatever state was kept from the last evaluation, and a
// command id takes one rule only.

#include "mainapp/CommandMap.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
constexpr UINT ID_COMMAND = 100;
} // namespace

TEST(CommandMapTest, ACommandRunsOnlyWhileItsRuleEnablesItNow)
{
    struct Case
    {
        const char* name;
        bool bRuleSet; // the command has a rule
        bool bKept;    // what the rule said at the last evaluation
        bool bNow;     // what it says when the command is reached
        bool bRuns;
    };
    const Case cases[] = {
        {"no rule", false, true, true, true},
        {"enabled", true, true, true, true},
        {"disabled", true, false, false, false},
        // A state kept from before the run began, not yet re-evaluated.
        {"greyed since the last evaluation", true, true, false, false},
        {"enabled since the last evaluation", true, false, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCommandMap commands;
        int runs = 0;
        bool enabled = c.bKept;
        CCommandMap::UpdateHandler rule;
        if (c.bRuleSet)
            rule = [&enabled](CCmdUI& cmd) { cmd.bEnabled = enabled; };
        commands.Add(
            ID_COMMAND, [&runs] { ++runs; }, rule);
        commands.UpdateAll();
        enabled = c.bNow;
        EXPECT_EQ(commands.bRun(ID_COMMAND), c.bRuns);
        EXPECT_EQ(runs, c.bRuns ? 1 : 0);
        EXPECT_EQ(commands.bIsEnabled(ID_COMMAND), c.bNow);
    }
}

TEST(CommandMapTest, ASecondRuleForAnIdIsRefusedUntilTheFirstIsRemoved)
{
    CCommandMap commands;
    int first = 0;
    int second = 0;
    commands.Add(
        ID_COMMAND, [&first] { ++first; }, [](CCmdUI& cmd) { cmd.bEnabled = true; });
    EXPECT_THROW(
        commands.Add(
            ID_COMMAND, [&second] { ++second; }, [](CCmdUI& cmd) { cmd.bEnabled = false; }),
        std::logic_error);
    EXPECT_TRUE(commands.bRun(ID_COMMAND));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);

    commands.Remove(ID_COMMAND);
    EXPECT_FALSE(commands.bHandles(ID_COMMAND));
    commands.Add(ID_COMMAND, [&second] { ++second; });
    EXPECT_TRUE(commands.bRun(ID_COMMAND));
    EXPECT_EQ(second, 1);
}

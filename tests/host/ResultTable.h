#pragma once

#include "HostedPlugin.h"

#include <gtest/gtest.h>

namespace zerval::host
{
/** Places the running test in the results table: a row (the case) and a column (the format). */
void tableCell (const juce::String& row, Format column);

/** Adds a measured figure to the running test's cell. */
void tableNote (const juce::String& text);

/** Collects each test's outcome into its cell; prints the table, and writes it beside the
    program as hosting-results.md, when the run ends. */
class ResultTable : public testing::EmptyTestEventListener
{
public:
    void OnTestStart (const testing::TestInfo&) override;
    void OnTestEnd (const testing::TestInfo& info) override;
    void OnTestProgramEnd (const testing::UnitTest&) override;

    juce::String toMarkdown() const;
};
} // namespace zerval::host

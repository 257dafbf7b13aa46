#include "ResultTable.h"

#include <iostream>
#include <map>

namespace zerval::host
{
namespace
{
    struct Cell
    {
        juce::String outcome, notes;
    };

    struct Pending
    {
        juce::String row;
        int column = -1;
        juce::StringArray notes;
    };

    juce::StringArray rows;
    std::map<std::pair<juce::String, int>, Cell> cells;
    Pending pending;

    constexpr Format columns[] = { Format::vst3, Format::lv2 };
} // namespace

void tableCell (const juce::String& row, Format column)
{
    pending.row = row;
    pending.column = (int) column;
}

void tableNote (const juce::String& text) { pending.notes.add (text); }

void ResultTable::OnTestStart (const testing::TestInfo&) { pending = {}; }

void ResultTable::OnTestEnd (const testing::TestInfo& info)
{
    if (pending.column < 0)
        return;

    const auto* result = info.result();
    const juce::String outcome = result->Skipped() ? "skipped" : result->Passed() ? "pass" : "FAIL";

    rows.addIfNotAlreadyThere (pending.row);
    cells[{ pending.row, pending.column }] = { outcome, pending.notes.joinIntoString ("; ") };
}

juce::String ResultTable::toMarkdown() const
{
    juce::String text = "| case |";

    for (auto column : columns)
        text << " " << formatName (column) << " |";

    text << "\n|---|";

    for (size_t i = 0; i < std::size (columns); ++i)
        text << "---|";

    text << "\n";

    for (auto& row : rows)
    {
        text << "| " << row << " |";

        for (auto column : columns)
        {
            const auto it = cells.find ({ row, (int) column });

            if (it == cells.end())
                text << " n/a |";
            else
                text << " " << it->second.outcome
                     << (it->second.notes.isNotEmpty() ? " (" + it->second.notes + ")" : juce::String())
                     << " |";
        }

        text << "\n";
    }

    return text;
}

void ResultTable::OnTestProgramEnd (const testing::UnitTest&)
{
    const auto table = toMarkdown();
    std::cout << "\nHosting results\n\n" << table << std::flush;

    // A run of some of the tests (a --gtest_filter) leaves the whole run's table in place.
    if (testing::GTEST_FLAG (filter) == "*")
        juce::File::getSpecialLocation (juce::File::currentExecutableFile)
            .getSiblingFile ("hosting-results.md")
            .replaceWithText (table);
}
} // namespace zerval::host

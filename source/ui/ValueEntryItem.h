#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zerval::ui
{
/** A menu item that is a text entry: it starts with the current value's text, selected, and hands
    what the user typed to its callback when Return is pressed, then closes the menu. Escape closes
    the menu and changes nothing. */
class ValueEntryItem : public juce::PopupMenu::CustomComponent
{
public:
    static constexpr int entryWidth = 120;
    static constexpr int entryHeight = 26;

    ValueEntryItem (const juce::String& initialText, std::function<void (const juce::String&)> onEnter);
    ~ValueEntryItem() override;

    void getIdealSize (int& idealWidth, int& idealHeight) override;
    void resized() override;
    void visibilityChanged() override;

    juce::TextEditor& getEntry() noexcept { return entry; }

private:
    juce::TextEditor entry;
    std::function<void (const juce::String&)> enter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueEntryItem)
};
} // namespace zerval::ui

#include "ui/ValueEntryItem.h"

namespace zerval::ui
{
ValueEntryItem::ValueEntryItem (const juce::String& initialText,
    std::function<void (const juce::String&)> onEnter)
    : juce::PopupMenu::CustomComponent (false)
    , enter (std::move (onEnter))
{
    entry.setText (initialText, false);
    entry.setSelectAllWhenFocused (true);
    entry.setJustification (juce::Justification::centred);
    entry.onReturnKey = [this]
    {
        // The callback may close the menu and with it this item: copy what it needs first.
        const auto text = entry.getText();
        const auto callback = enter;
        triggerMenuItem();

        if (callback != nullptr)
            callback (text);
    };
    entry.onEscapeKey = [] { juce::PopupMenu::dismissAllActiveMenus(); };
    addAndMakeVisible (entry);
}

ValueEntryItem::~ValueEntryItem() = default;

void ValueEntryItem::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = entryWidth;
    idealHeight = entryHeight;
}

void ValueEntryItem::resized() { entry.setBounds (getLocalBounds().reduced (4, 2)); }

void ValueEntryItem::visibilityChanged()
{
    // Typing goes straight into the entry once the menu is on screen.
    if (isShowing())
    {
        juce::Component::SafePointer<juce::TextEditor> target (&entry);
        juce::MessageManager::callAsync (
            [target]
            {
                if (target != nullptr && target->isShowing())
                    target->grabKeyboardFocus();
            });
    }
}
} // namespace zerval::ui

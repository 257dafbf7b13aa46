/*
 * Builds the About text and shows it in a skinned alert window without blocking the caller.
 */
#include "ui/AboutBox.h"

#include "ui/SkinnedAlertWindow.h"

namespace zerval::ui
{
juce::String aboutMessage()
{
    const juce::StringArray credits { "Graphic design", "Quorlax design team", "Zerval artwork generator", "",
        "Programming", "Quorlax audio team", "Zerval contributors", "", "2026 Quorlax",
        "https://quorlax.example", "", "Zerval is made by Quorlax on Linux, for Linux." };

    return juce::String ("Version ") + aboutVersion + "\n\n" + credits.joinIntoString ("\n");
}

void showAboutBox (juce::Component* associatedComponent)
{
    auto* box = new SkinnedAlertWindow ("Zerval", aboutMessage(), juce::MessageBoxIconType::NoIcon,
        associatedComponent);
    box->addButton ("Ok", 0, juce::KeyPress (juce::KeyPress::escapeKey),
        juce::KeyPress (juce::KeyPress::returnKey));
    // The last argument has the box deleted on dismissal, so nothing here may keep or delete the
    // pointer; the call itself returns at once.
    box->enterModalState (true, nullptr, true);
}
} // namespace zerval::ui

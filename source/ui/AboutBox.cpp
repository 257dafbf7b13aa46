#include "ui/AboutBox.h"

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
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::NoIcon)
                                      .withTitle ("Zerval")
                                      .withMessage (aboutMessage())
                                      .withButton ("Ok")
                                      .withAssociatedComponent (associatedComponent),
        nullptr);
}
} // namespace zerval::ui

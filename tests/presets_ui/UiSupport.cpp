/*
 * Steps the JUCE message loop by hand so that UI tests can send clicks, wait for asynchronous
 * results and inspect whatever dialogs and menus are open. The two pump functions are the base:
 * they dispatch messages on the calling thread until a deadline or a condition, and closing the
 * modal components builds on both. The fixture redirects its processor to a temporary folder
 * before a test body runs and clears the modal components in its destructor.
 */
#include "presets_ui/UiSupport.h"

#include "presets/PresetFiles.h"

namespace juce
{
// The message loop's own single step (juce_events); modal loops are off in this build, so
// the tests step the loop themselves.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace zerval::test
{
void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    // The argument true makes a step return at once when the queue is empty, so the
    // one-millisecond sleep keeps the wait from spinning while timers come due.
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    // The condition is tested before the clock, so one that already holds succeeds without
    // dispatching anything, even with a timeout of 0, and the last dispatched message still gets
    // its check.
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}

juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<int> position, int numberOfClicks)
{
    const auto now = juce::Time::getCurrentTime();
    // The press position and time equal the current ones and the drag flag is false, so handlers
    // see a click that has not moved.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position.toFloat(),
        juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::MouseInputSource::defaultPressure,
        juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
        juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &component, &component,
        now, position.toFloat(), now, numberOfClicks, false);
}

void click (juce::Component& component, juce::Point<int> position)
{
    const auto e = mouseEventAt (component, position);
    // The handlers are called directly, without hit testing, so a child lying at that position
    // does not receive the click.
    component.mouseDown (e);
    component.mouseUp (e);
}

juce::AlertWindow* topAlert()
{
    auto& modals = *juce::ModalComponentManager::getInstance();

    // JUCE numbers modal components from the front, so the first match is the topmost alert.
    for (int i = 0; i < modals.getNumModalComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (modals.getModalComponent (i)))
            return alert;

    return nullptr;
}

int numOpenMenus()
{
    auto& modals = *juce::ModalComponentManager::getInstance();
    int menus = 0;

    for (int i = 0; i < modals.getNumModalComponents(); ++i)
        if (dynamic_cast<juce::AlertWindow*> (modals.getModalComponent (i)) == nullptr)
            ++menus;

    return menus;
}

void closeEverything()
{
    juce::PopupMenu::dismissAllActiveMenus();
    auto& modals = *juce::ModalComponentManager::getInstance();

    // The condition does the closing itself on every round, so a modal component that appears
    // while messages are pumped is closed too.
    pumpUntil (
        [&modals]
        {
            // Counting down keeps the indices still to be visited valid as closed components drop
            // out of the list.
            for (int i = modals.getNumModalComponents(); --i >= 0;)
                if (auto* c = modals.getModalComponent (i))
                    c->exitModalState (0);

            return modals.getNumModalComponents() == 0;
        });

    // Let the dismissed windows delete themselves.
    pumpMessages (20);
}

juce::Button* findButton (juce::Component& parent, const juce::String& text)
{
    // Depth first: a child is tested before its descendants, and its whole subtree before the next
    // sibling. The parent itself is not tested.
    for (auto* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*> (child);
            button != nullptr && button->getButtonText() == text)
            return button;

        if (auto* found = findButton (*child, text))
            return found;
    }

    return nullptr;
}

juce::Image paintToImage (int width, int height, const std::function<void (juce::Graphics&)>& painter)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    painter (g);
    return image;
}

PresetUiTest::PresetUiTest()
{
    processor.getPresetFolder() = PresetFolder (temp / "Presets", temp / "personal");
}

// The destructor body runs before the members are destroyed, so dialogs and menus close while the
// processor and the folder still exist.
PresetUiTest::~PresetUiTest() { closeEverything(); }

juce::File PresetUiTest::writePreset (const juce::String& relativePath, const juce::String& name,
    std::initializer_list<std::pair<const char*, float>> settings)
{
    // A separate processor builds the state, which leaves the fixture's own processor unchanged.
    ZervalAudioProcessor donor;

    for (auto& [id, value] : settings)
    {
        auto* param = donor.getValueTreeState().getParameter (id);
        // Settings arrive in the parameter's own units, while the setter takes the normalised 0 to
        // 1 value.
        param->setValueNotifyingHost (param->convertTo0to1 (value));
    }

    // The name has to be set before the state is serialised, or the written file would not carry
    // it.
    presets::rename (donor.getStateStore(), name);
    juce::MemoryBlock blob;
    donor.getStateInformation (blob);
    return temp.write (relativePath, blob);
}
} // namespace zerval::test

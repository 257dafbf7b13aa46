/*
 * Puts rules for user-chosen paths around the state store. Loading hands the file to
 * StateStore::restoreFile and rewords one failure; saving asks checkStateFileTarget before it
 * writes anything. The last file is suggested again only if it passes that same check.
 */
#include "state/StateFile.h"

#include "files/AtomicFile.h"

namespace zerval::state
{
juce::Result loadStateFile (const juce::File& file, StateStore& store)
{
    const auto restored = store.restoreFile (file);

    // An unreadable file reports 0 bytes as well, so fileRead must be tested for its own error to
    // survive.
    if (restored.fileRead && restored.fileBytes == 0)
        return juce::Result::fail ("it is empty");

    return restored.result;
}

juce::File initialStateFile (const juce::File& lastFile)
{
    if (lastFile != juce::File() && ! lastFile.isDirectory() && lastFile.getParentDirectory().isDirectory()
        && checkStateFileTarget (lastFile).isEmpty())
        return lastFile;

    // Here the last path counts only if it is itself a folder; the parent of a rejected path is
    // not tried.
    for (const auto& folder : { lastFile, juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
             juce::File::getSpecialLocation (juce::File::userHomeDirectory) })
        if (folder != juce::File() && folder.isDirectory())
            return folder.getChildFile (defaultStateFileName);

    return juce::File::getCurrentWorkingDirectory().getChildFile (defaultStateFileName);
}

juce::String checkStateFileTarget (const juce::File& file)
{
    if (file == juce::File())
        return "no file was chosen";

    if (file.isDirectory())
        return file.getFullPathName() + " is a folder";

    // Reached only while the documents folder does not exist, as an existing one was caught above.
    if (file == juce::File::getSpecialLocation (juce::File::userDocumentsDirectory))
        return file.getFullPathName() + " is the documents folder";

    return {};
}

juce::Result saveStateFile (const juce::File& file, const juce::MemoryBlock& state)
{
    if (const auto reason = checkStateFileTarget (file); reason.isNotEmpty())
        return juce::Result::fail (reason);

    // The framework's writer would report success after a failed flush, having put a file cut
    // short in place of the earlier one.
    return files::replaceFileAtomically (file, state.getData(), state.getSize());
}
} // namespace zerval::state

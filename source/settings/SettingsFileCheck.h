#pragma once

#include <juce_core/juce_core.h>

/** The framework's settings files (the stand-alone app's Zerval.settings, the editor's
    Zerval.mod) are read by a parser of its own that trusts them: it blocks on a FIFO, recurses
    without limit into nested XML and inflates compressed data without limit. A file that any of
    that could happen to is checked before the framework opens it and moved aside when it fails,
    so the program starts from its defaults and the file is kept for whoever wants to look. */
namespace zerval::settings
{
/** Zerval.settings holds a state (at most 1 MiB, as base64) and the audio device set-up. */
inline constexpr juce::int64 maxAppSettingsBytes = 4 << 20;

/** Zerval.mod holds two numbers. */
inline constexpr juce::int64 maxEditorSettingsBytes = 64 << 10;

/** The framework keeps the values in a list it searches for every key it adds, so loading
    takes time in the square of their number. The stand-alone app writes six. */
inline constexpr size_t maxSettingsValues = 256;

inline constexpr size_t maxSettingsKeyBytes = 1024;

/** Any value but the stored state: an audio set-up of a few hundred bytes, a path, a number.
    The device manager reads its channel masks bit by bit, in time in the square of their length. */
inline constexpr size_t maxSettingsValueBytes = 64 << 10;

/** Every element of the file and of every value that looks like XML is parsed, copied and
    written again by the framework: the stand-alone app writes about ten in all. */
inline constexpr size_t maxSettingsElements = 4096;

/** The key under which the stand-alone app keeps the state, in the framework's base64 form. */
inline constexpr const char* stateKey = "filterState";

/** The key under which the stand-alone app keeps the path of the last state file saved or loaded. */
inline constexpr const char* stateFileKey = "lastStateFile";

/** Why the framework must not read this settings file, or an empty string (also when there is
    no file). A file must be a regular file of at most maxBytes; in the framework's binary form
    its contents may not inflate to more than maxBytes either, and as XML it must pass the same
    text check as a stored state. Its values are checked as the framework will use them: at most
    maxSettingsValues of them, UTF-8 with non-empty names, with at most maxSettingsElements XML
    elements in the file and as many again in all its values together; the state
    ("filterState") empty or a state of at most 1 MiB in the framework's base64 form with a size
    that matches its data; the last state file ("lastStateFile") empty or an absolute path; every
    other value at most maxSettingsValueBytes long and, when it starts as XML does, XML that
    passes the stored-state text check, parses and holds no element after text. */
juce::String checkSettingsFile (const juce::File& file, juce::int64 maxBytes);

/** The same check on a file's contents. */
juce::String checkSettingsData (const juce::MemoryBlock& data, juce::int64 maxBytes);

/** What became of a settings file that failed the check. */
struct SetAside
{
    juce::String reason; ///< why it was not read; empty when the file is fine
    juce::File keptAs; ///< where it was moved, or File() when it could not be moved
    juce::String moveError; ///< why it could not be moved

    bool needed() const { return reason.isNotEmpty(); }

    /** Whether the framework may read and write the file: it passed, or it was moved away. */
    bool fileUsable() const { return ! needed() || keptAs != juce::File(); }

    /** One paragraph for the user. */
    juce::String describe (const juce::File& file) const;
};

/** Checks the file and, when it fails, renames it to "<name>.unreadable" (or a numbered
    variant of that name when one is already there). */
SetAside setAsideIfUnreadable (const juce::File& file, juce::int64 maxBytes);
} // namespace zerval::settings

#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The keys and values of a settings file, read the way the framework's PropertiesFile would
    read them, but by a reader that cannot be made to recurse, block or allocate without bound.
    The settings check looks at every value through this before the framework sees the file. */
namespace zerval::settings
{
struct SettingsValue
{
    juce::String key;
    juce::String value;
};

struct SettingsValues
{
    std::vector<SettingsValue> values; ///< in file order, repeated keys included
    juce::String error; ///< why the file must not reach the framework, or empty
};

/** Why XML text must not reach the framework's parser, or an empty string: it must be UTF-8
    without zero bytes, pass the stored-state text check (no declarations, bounded nesting, a
    structure the parser follows as the check does) and declare no encoding other than UTF-8. */
juce::String xmlTextProblem (const char* text, size_t length);

/** The framework matches the tags of settings files and audio set-ups (PROPERTIES, VALUE,
    DEVICESETUP, MIDIINPUT) in any case, but asserts when the case differs: why this element or one
    below it spells one of them in other cases, or an empty string. */
juce::String tagCaseProblem (const juce::XmlElement& element);

/** The framework writes a value's XML on one line, but an element that follows text is written
    as if lines were wanted, and a long list of its attributes is then broken with the null line
    end of single-line text: why this element or one below it holds an element after text (a
    CDATA section included), or an empty string. */
juce::String elementAfterTextProblem (const juce::XmlElement& element);

/** The elements that the framework's parser would make of XML text, counted without parsing it:
    every '<' that a name follows. Names inside comments and CDATA sections count too, so for text
    that passes xmlTextProblem the count may be higher, never lower. */
size_t countElements (const char* text, size_t length);

/** The same, of a string's UTF-8 text. */
size_t countElements (const juce::String& text);

/** Reads a settings file's contents (already in memory, at most maxBytes). The binary forms
    ("PROP", and "CPRP" whose compressed part may inflate to at most maxBytes) are read pair by
    pair as the framework reads them: a count, then zero-terminated key and value strings, up to
    the count or the end of the data. The XML form must pass the stored-state text check and hold
    at most maxElements elements (counted before it is parsed), and gives the "VALUE" elements'
    values as the framework turns them into strings. Reading stops with an error after maxValues
    pairs, on text that is not UTF-8 and on an empty key in the binary forms (the framework
    asserts on both). */
SettingsValues readSettingsValues (const juce::MemoryBlock& data, juce::int64 maxBytes, size_t maxValues,
    size_t maxElements);
} // namespace zerval::settings

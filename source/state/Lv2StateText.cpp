#include "state/Lv2StateText.h"

#include "state/StateBlobCheck.h"

#include <cstring>

namespace zerval::state
{
namespace
{
    // JUCE's base64 alphabet (MemoryBlock::toBase64Encoding), not the usual one.
    constexpr const char* alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

    // 1 MiB has seven digits; more would only be leading zeros or a larger size.
    constexpr size_t maxSizeDigits = 7;
} // namespace

juce::String checkLv2StateText (const char* text, size_t size)
{
    if (text == nullptr)
        return "it holds no state string";

    const auto* zero = static_cast<const char*> (std::memchr (text, 0, size));
    const auto length = zero != nullptr ? (size_t) (zero - text) : size;

    size_t digits = 0;
    size_t declared = 0;

    while (digits < length && text[digits] >= '0' && text[digits] <= '9')
    {
        if (++digits > maxSizeDigits)
            return "its size is too large";

        declared = declared * 10 + (size_t) (text[digits - 1] - '0');
    }

    if (digits == 0 || digits >= length || text[digits] != '.')
        return "it does not start with a size and a '.'";

    if (declared == 0 || declared > maxStateBytes)
        return "its size is not that of a state (1 byte to 1 MiB)";

    const auto encoded = length - digits - 1;

    if (encoded != (declared * 8 + 5) / 6)
        return "its length does not match its size";

    for (size_t i = digits + 1; i < length; ++i)
        if (text[i] == 0 || std::strchr (alphabet, text[i]) == nullptr)
            return "it holds a character outside its alphabet";

    return {};
}

bool decodeLv2StateText (const char* text, size_t size, juce::MemoryBlock& data)
{
    data.reset();

    if (checkLv2StateText (text, size).isNotEmpty())
        return false;

    // Checked: ASCII only, the size is small, and the framework's decoder reads it as written.
    const auto* zero = static_cast<const char*> (std::memchr (text, 0, size));
    const auto length = zero != nullptr ? (size_t) (zero - text) : size;
    return data.fromBase64Encoding (juce::String::fromUTF8 (text, (int) length));
}
} // namespace zerval::state

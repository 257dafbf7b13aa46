/*
 * Pins down the embedded resources: their names and order, the lookups in both directions, and the
 * format of the pictures. The table of expected pictures drives both the name test, which matches
 * it by index, and the geometry test, which finds each picture by name and reads its PNG header
 * before decoding it. Adding, removing or reordering a resource therefore means changing the table
 * together with the fixed counts and indices.
 */
#include "BinaryData.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <set>

namespace
{
// Frames are stacked vertically, so a strip's frame height is height / frames: zervalknob1.png has
// 6060 / 60 = 101 pixels per frame, each 105 wide.
struct Picture
{
    const char* file;
    int width, height;
    int colourType; // PNG IHDR: 2 RGB, 4 grey + alpha, 6 RGBA
    int frames; // frames the strip holds (1 for a single picture)
};

// Geometry the drawing code relies on: frame sizes equal control bounds on the panel.
const Picture pictures[] = {
    { "qx.png", 57, 57, 6, 1 },
    { "menupresets.png", 504, 122, 6, 1 },
    { "folder.png", 32, 32, 4, 1 },
    { "wave.png", 32, 32, 4, 1 },
    { "meterzerval.png", 251, 8520, 6, 1 },
    { "zervalbg.png", 1844, 484, 6, 1 },
    { "zervalbutton1.png", 59, 34, 2, 1 },
    { "zervalbutton2.png", 57, 29, 2, 1 },
    { "zervalbutton3.png", 56, 30, 2, 1 },
    { "zervalbutton4.png", 72, 38, 2, 1 },
    { "zervalbutton5.png", 71, 38, 2, 1 },
    { "zervalbutton6.png", 56, 31, 2, 1 },
    { "zervalbutton7.png", 56, 29, 2, 1 },
    { "zervalbutton8.png", 57, 28, 2, 1 },
    { "zervalmeter.png", 295, 9900, 6, 60 },
    { "zervalknob1.png", 105, 6060, 6, 60 },
    { "zervalknob2.png", 103, 5880, 6, 60 },
    { "zervalknob3.png", 105, 6000, 6, 60 },
    { "zervalknob4.png", 104, 6120, 6, 60 },
    { "zervalknob5.png", 107, 5880, 6, 60 },
    { "zervalknob6.png", 109, 6180, 6, 60 },
    { "zervalknob7.png", 111, 5940, 6, 60 },
    { "zervalknob8.png", 106, 6120, 6, 60 },
    { "zervalknob9.png", 106, 6000, 6, 60 },
    { "zervalknob10.png", 100, 6000, 6, 60 },
    { "zervalknob11.png", 104, 6060, 6, 60 },
    { "zervalknob12.png", 106, 5940, 6, 60 },
    { "zervalknob13.png", 108, 6060, 6, 60 },
    { "zervalknob14.png", 111, 6060, 6, 60 },
};

// Lookups take identifiers instead of file names, so "zervalbg.png" becomes "zervalbg_png".
juce::String identifierFor (const juce::String& fileName) { return fileName.replaceCharacter ('.', '_'); }

std::pair<const char*, int> lookUp (const juce::String& fileName)
{
    // Starting at -1 exposes a lookup that leaves the size unwritten, since neither a hit nor a
    // miss should report that value.
    int size = -1;
    const auto* data = BinaryData::getNamedResource (identifierFor (fileName).toRawUTF8(), size);
    return { data, size };
}

// PNG stores its multi-byte numbers with the highest byte first, whatever the machine's own order.
juce::uint32 readBE32 (const char* p) { return juce::ByteOrder::bigEndianInt (p); }
} // namespace

TEST (BinaryData, NameTablesListAllResourcesInOrder)
{
    // This is fatal because the loop and the fixed indices below read the tables up to entry 30:
    // 29 pictures, then two impulse responses.
    ASSERT_EQ (BinaryData::namedResourceListSize, 31);

    for (int i = 0; i < 29; ++i)
    {
        EXPECT_STREQ (BinaryData::originalFilenames[i], pictures[i].file);
        EXPECT_EQ (juce::String (BinaryData::namedResourceList[i]), identifierFor (pictures[i].file));
    }

    EXPECT_STREQ (BinaryData::originalFilenames[29], "cin.wav");
    EXPECT_STREQ (BinaryData::originalFilenames[30], "cout.wav");
    EXPECT_STREQ (BinaryData::namedResourceList[29], "cin_wav");
    EXPECT_STREQ (BinaryData::namedResourceList[30], "cout_wav");
}

TEST (BinaryData, LookupByNameFindsBytesAndRejectsUnknownNames)
{
    auto [background, size] = lookUp ("zervalbg.png");
    // Comparing addresses shows that the lookup hands out the embedded array itself and no copy.
    EXPECT_EQ (background, BinaryData::zervalbg_png);
    EXPECT_EQ (size, BinaryData::zervalbg_pngSize);

    auto [ir, irSize] = lookUp ("cout.wav");
    EXPECT_EQ (ir, BinaryData::cout_wav);
    EXPECT_EQ (irSize, 132380);

    // Near misses: no extension, a dot in place of the underscore, wrong case, an empty name and
    // an unknown one. A miss must also overwrite the size with 0.
    for (const char* name : { "zervalbg", "zervalbg.png", "ZERVALBG_PNG", "", "nonexistent_png" })
    {
        int unknownSize = -1;
        EXPECT_EQ (BinaryData::getNamedResource (name, unknownSize), nullptr) << name;
        EXPECT_EQ (unknownSize, 0) << name;
    }

    int nullSize = -1;
    EXPECT_EQ (BinaryData::getNamedResource (nullptr, nullSize), nullptr);
    EXPECT_EQ (nullSize, 0);
}

TEST (BinaryData, OriginalFilenameLookupComparesTableEntriesByAddress)
{
    EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (BinaryData::namedResourceList[14]),
        "zervalmeter.png");

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (BinaryData::namedResourceList[i]),
            BinaryData::originalFilenames[i]);

    // The same characters at another address find nothing, so callers must pass a pointer taken
    // from the name table.
    const char copy[] = "zervalmeter_png";
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (copy), nullptr);
}

TEST (BinaryData, NameHashesAreDistinct)
{
    std::set<juce::uint32> hashes;

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        juce::uint32 hash = 0;
        // The hash is multiplied by 31 before each character is added, wrapping at 32 bits: "ab"
        // gives 31 * 97 + 98 = 3105. The signed char cast gives the same result on platforms where
        // plain char is unsigned.
        for (const char* p = BinaryData::namedResourceList[i]; *p != 0; ++p)
            hash = 31 * hash + (juce::uint32) (juce::int32) (signed char) *p;

        hashes.insert (hash);
    }

    // A set drops duplicates, so a single collision would leave fewer than 31 entries.
    EXPECT_EQ (hashes.size(), 31u);
}

TEST (BinaryData, PicturesHaveTheirGeometryColourTypeAndWholeFrames)
{
    for (auto& picture : pictures)
    {
        SCOPED_TRACE (picture.file);
        auto [data, size] = lookUp (picture.file);
        ASSERT_NE (data, nullptr);
        // The signature takes 8 bytes and the IHDR chunk 25 (length 4, type 4, data 13, checksum
        // 4), so the header reads below stay within the data.
        ASSERT_GT (size, 33);

        // Signature, then IHDR: width, height, bit depth, colour type, compression, filter, interlace.
        EXPECT_EQ (std::memcmp (data, "\x89PNG\r\n\x1a\n", 8), 0);
        // The chunk type follows the 8-byte signature and a 4-byte length, which puts the width at
        // offset 16 and the height at 20.
        EXPECT_EQ (std::memcmp (data + 12, "IHDR", 4), 0);
        EXPECT_EQ ((int) readBE32 (data + 16), picture.width);
        EXPECT_EQ ((int) readBE32 (data + 20), picture.height);
        // Eight bits per channel; the 0 expected at offset 28 further down means no interlacing.
        EXPECT_EQ (data[24], 8);
        EXPECT_EQ (data[25], picture.colourType);
        EXPECT_EQ (data[28], 0);

        // Decoding tests the pixel data as well, which a correct header alone would not prove.
        const auto image = juce::ImageCache::getFromMemory (data, size);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), picture.width);
        EXPECT_EQ (image.getHeight(), picture.height);
        // A remainder would mean a cut-off frame at the end of the strip.
        EXPECT_EQ (picture.height % picture.frames, 0);
    }

    EXPECT_EQ (9900 / 60, 165);
}

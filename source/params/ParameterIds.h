#pragma once

// The 24 parameter IDs. They are stored in state blobs and preset files, so they never change.
// The last one came later: a state or preset without it loads with its default.
namespace zerval::ids
{
inline constexpr const char* lowPassFreq = "band1id";
inline constexpr const char* lowShelfFreq = "band2id";
inline constexpr const char* band1Freq = "band3id";
inline constexpr const char* band2Freq = "band4id";
inline constexpr const char* band3Freq = "band15d";
inline constexpr const char* highShelfFreq = "band6id";
inline constexpr const char* highPassFreq = "band7id";
inline constexpr const char* lowShelfGain = "band8id";
inline constexpr const char* band1Gain = "band9id";
inline constexpr const char* masterGain = "band10id";
inline constexpr const char* scaleGain = "band11id";
inline constexpr const char* band2Gain = "band12id";
inline constexpr const char* band3Gain = "band13id";
inline constexpr const char* highShelfGain = "band14id";
inline constexpr const char* filterQ = "button1id";
inline constexpr const char* lowShelfQ = "button2id";
inline constexpr const char* band1Q = "button3id";
inline constexpr const char* filterSection = "button4id";
inline constexpr const char* eqSection = "button5id";
inline constexpr const char* band2Q = "button6id";
inline constexpr const char* band3Q = "button7id";
inline constexpr const char* highShelfQ = "button8id";
inline constexpr const char* mode = "dtype";
inline constexpr const char* oversampling = "oversampling";
} // namespace zerval::ids

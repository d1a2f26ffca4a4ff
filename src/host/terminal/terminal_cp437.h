// The PC text character set (code page 437) in Unicode, for drawing video
// memory cells on a Unicode terminal.
#pragma once
#include <cstdint>
#include <optional>

namespace host {

// The glyph the PC shows for a character code. The control codes 01h-1Fh and
// 7Fh are glyphs in video memory (smileys, arrows); 00h and FFh show blank.
char32_t cp437_to_unicode(uint8_t code);

// The character code of a typed Unicode character, if the PC set has it.
std::optional<uint8_t> unicode_to_cp437(char32_t ch);

}  // namespace host

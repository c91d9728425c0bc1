// A small picture written by hand, field by field, from the picture
// format: the tests of the format, the builder and the recorder compare
// against it.
#pragma once

#include <cstdint>
#include <vector>

namespace picture_golden {

// One pen line, one filled rect and one text box, with a pen tool and a
// font tool. Length word 158 = 38 + 18 + 10 + 10 + 14 + 22 + 46.
// clang-format off
inline const std::vector<uint8_t> kGolden = {
    0x9E, 0x00, 0x00, 0x00,  // length of the records, machine order
    // pen tool: opcode 30, data size 32
    0x00, 0x1E, 0x00, 0x00, 0x00, 0x20,
    0x00, 0x00, 0x00, 0xFF,                          // foreground: blue
    0x00, 0xFF, 0xFF, 0xFF,                          // background: white
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // pattern: solid
    0x00, 0x02,                                      // size 2
    0x00, 0x00,                                      // mode: copy
    0x00, 0x00, 0x00, 0x00,                          // style: solid
    0x00, 0x00, 0x00, 0x00,                          // fill rule
    0x00, 0x00, 0x00, 0x00,                          // unused
    // DSelectPen: opcode 2, data size 12
    0x00, 0x02, 0x00, 0x00, 0x00, 0x0C,
    0x00, 0x00, 0x00, 0x00,  // pen: tool 0
    0x00, 0x00, 0x00, 0x00,  // black-and-white foreground: black
    0x00, 0xFF, 0xFF, 0xFF,  // black-and-white background: white
    // DMoveTo: opcode 6, data size 4
    0x00, 0x06, 0x00, 0x00, 0x00, 0x04,
    0x00, 0x14, 0x00, 0x0A,  // v 20, h 10
    // DLineTo: opcode 8, data size 4
    0x00, 0x08, 0x00, 0x00, 0x00, 0x04,
    0x00, 0x28, 0x00, 0x1E,  // v 40, h 30
    // DPaintRect: opcode 10, data size 8
    0x00, 0x0A, 0x00, 0x00, 0x00, 0x08,
    0x00, 0x05, 0x00, 0x06, 0x00, 0x0F, 0x00, 0x1A,  // top 5, left 6, bottom 15, right 26
    // font tool: opcode 31, data size (15 + 2) with the low bit cleared = 16
    0x00, 0x1F, 0x00, 0x00, 0x00, 0x10,
    0x0F,                                 // flat form length: name length 6 + 9
    0x02,                                 // version
    0x00, 0x0A,                           // size 10
    0x00, 0x00,                           // style
    0x00, 0x00,                           // weight
    0x06, 'Z', 'r', 'T', 'e', 's', 't',  // name
    0x00,                                 // padding
    // TBox: opcode 18, data size 36 + 4
    0x00, 0x12, 0x00, 0x00, 0x00, 0x28,
    0x00, 0x00, 0x00, 0x03,                          // text length 3
    0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x28,  // rect: 0, 0, 12, 40
    0x00, 0x00, 0x00, 0x00,                          // text mode
    'H', 'i', '!', 0x00,                             // text and its padding byte
    0x00, 0x00, 0x00, 0x01,                          // font: tool 1
    0x00, 0x00, 0x00, 0x00,                          // text colour: black
    0x00, 0xFF, 0xFF, 0xFF,                          // background: white
    0x00, 0x00, 0x00, 0x00,                          // black-and-white text: black
    0x00, 0xFF, 0xFF, 0xFF,                          // black-and-white background: white
};
// clang-format on

}  // namespace picture_golden

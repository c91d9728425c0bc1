// Notes that a loaded shared object carries in its program headers (ELF
// note segments), such as the product version a library declares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// The product-version note of the engine library: owner "Zorrel", type 1,
// the version text with its NUL.
constexpr char kProductNoteOwner[] = "Zorrel";
constexpr uint32_t kProductVersionNoteType = 1;

// The text of the first note of the owner and type among the notes of a
// note segment of size bytes, up to its first NUL: false when there is no
// such note before the end or before a note whose sizes run past the end.
[[nodiscard]] bool NoteText(const uint8_t *segment, size_t size, const char *owner, uint32_t type, std::string *text);

// The text of the first note of the owner and type in the loaded library
// (a handle of LibOpen) into *text, up to its first NUL: false when the
// library has no such note.
[[nodiscard]] bool ModuleNoteText(void *library, const char *owner, uint32_t type, std::string *text);

}  // namespace platform

// Declares the product-version note of the module being built, holding the
// text (a string literal).
#define ZR_PRODUCT_VERSION_NOTE(variable, text)                                                     \
  [[gnu::section(".note.zorrel.version"), gnu::used, gnu::aligned(4)]] static const struct {        \
    uint32_t nameSize, descSize, type;                                                              \
    char name[8];                                                                                   \
    char desc[(sizeof(text) + 3) & ~size_t(3)];                                                     \
  } variable = {sizeof platform::kProductNoteOwner, sizeof(text), platform::kProductVersionNoteType, \
                "Zorrel", text}

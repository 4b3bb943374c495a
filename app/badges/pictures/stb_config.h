#pragma once
// How the program builds stb_image for the client's TGA badge files (the skin library
// resamples them to a picker's box size, skinui/skin_image/scaled_picture.h). Included
// before <stb_image.h> wherever it is used, so the declarations and the one implementation
// (stb_implementation.c) agree.

// Only the TGA reader, and only from memory: the program reads the files itself, with a
// size limit, before anything is decoded.
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR

// A badge file is a few dozen pixels across; anything wider or taller than this is refused
// before a pixel buffer is allocated (at most 1024 x 1024 x 4 bytes = 4 MiB).
#define STBI_MAX_DIMENSIONS 1024

// Where a BMP file keeps the fields that the game looks at before SDL reads
// it, in bytes from the file's start, as SDL's loader reads them.
#pragma once

// The file's own header, ahead of the picture's.
const int file_header_bytes = 14;
// Where the pixels start, from the start of the file: 4 bytes.
const int pixel_offset_at = 10;
// The size of the picture's header, which tells its layout: 4 bytes.
const int info_bytes_at = 14;
// The oldest layout's size, whose width and height are unsigned 16-bit numbers.
const int core_info_bytes = 12;
const int core_width_at = 18;
const int core_height_at = 20;
const int core_bits_per_pixel_at = 24;
// Every later layout's width and height: signed 32-bit numbers, the height
// negative for a picture stored top row first.
const int width_at = 18;
const int height_at = 22;
// The depth, in bits a pixel: 2 bytes, in every layout.
const int bits_per_pixel_at = 28;

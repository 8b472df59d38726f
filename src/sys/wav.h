// RIFF WAVE files of captured audio output: the 44-byte header of a PCM
// file (a 16-byte format chunk, then the data chunk) and the samples.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "sys/host.h"

constexpr size_t WAV_HEADER_SIZE = 44;

std::vector<u8> wav_image(const AudioFormat& format, std::span<const u8> pcm);
// Writes the file under a temporary name and renames it into place.
bool wav_write_file(const std::string& path, const AudioFormat& format, std::span<const u8> pcm);

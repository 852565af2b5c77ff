#pragma once

#include "engine/foundation/qxSettings.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The layout of a world snapshot (README, "World snapshots"). All numbers are little-endian; floats are their IEEE-754
// bits, so -0.0 and every last bit travel.
//
//   header   magic (8 bytes), version (u32), reserved (u32, zero), byte length of the whole snapshot (u64),
//            XXH64 (seed 0) of every byte after the header (u64)
//   sections in a fixed order, each a tag (4 ASCII bytes), its payload's byte length (u32) and the payload
namespace qxSnapshotFormat
{

constexpr uint8_t magic[8] = {'Q', 'X', 'S', 'N', 'A', 'P', '\r', '\n'};
constexpr uint32_t version = 1;
constexpr size_t headerSize = 32;
constexpr size_t sectionHeaderSize = 8;

constexpr uint32_t Tag(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
           (uint32_t(uint8_t(d)) << 24);
}

// The sections, in the order they come.
constexpr uint32_t worldTag = Tag('W', 'R', 'L', 'D');
constexpr uint32_t bodiesTag = Tag('B', 'O', 'D', 'Y');
constexpr uint32_t jointsTag = Tag('J', 'O', 'I', 'N');
constexpr uint32_t treeTag = Tag('T', 'R', 'E', 'E');
constexpr uint32_t movesTag = Tag('M', 'O', 'V', 'E');
constexpr uint32_t pairsTag = Tag('P', 'A', 'I', 'R');
constexpr uint32_t contactsTag = Tag('C', 'O', 'N', 'T');
constexpr uint32_t sectionTags[] = {worldTag, bodiesTag, jointsTag, treeTag, movesTag, pairsTag, contactsTag};
constexpr int32 sectionCount = 7;

// A tree node's first byte.
enum NodeKind : uint8_t
{
    freeNode = 0,
    leafNode = 1,
    innerNode = 2
};

// The fewest bytes one item of a list can take, to refuse a count the rest of the bytes cannot hold before
// anything is allocated for it.
constexpr size_t minBodyBytes = 90;
constexpr size_t minFixtureBytes = 26;
constexpr size_t minJointBytes = 13;
constexpr size_t minNodeBytes = 5;
constexpr size_t minContactBytes = 57;

// The checksum of the bytes after the header.
uint64_t Checksum(const uint8_t* data, size_t size);

// A refusal's sentence, printf-style.
std::string Message(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace qxSnapshotFormat

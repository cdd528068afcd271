#pragma once
// The vocabulary the emulated makers' rows are written in, so that each row
// reads like the datasheet summary (or the record) it comes from.
#include "machine/flash/emulated_chip.h"

namespace romsmith::machine::chip_terms {

using enum CommandSet;
using enum UnlockDecode;
using enum IdEntry;
using enum LockRegisters;
using enum ChipSource;

inline constexpr uint32_t kKb = 1024;

// Up to five groups of (count, block size), from chip offset 0 upwards.
constexpr BlockList Blocks(BlockGroup first, BlockGroup second = {}, BlockGroup third = {}, BlockGroup fourth = {},
                           BlockGroup fifth = {}) {
    return BlockList{first, second, third, fourth, fifth};
}

}  // namespace romsmith::machine::chip_terms

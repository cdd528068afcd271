/*
 * Exercises a flash card whose chip shows through a 2 KB memory window, with one I/O port choosing
 * the page. A test writes the page number to the port, then reads or writes the window; chip
 * offset and page are related by a shift of 11 bits. The page stays selected until the next port
 * write, so each access must follow the right selection.
 */
#include "machine/ct_card.h"

#include <gtest/gtest.h>

#include "support/card_pc.h"

namespace romsmith::machine {
namespace {

using testing_support::CardPc;
using testing_support::Pattern;

CtFlashProfile Ct(uint16_t port, uint32_t window, uint16_t id) { return CtFlashProfile{port, window, id, {}}; }

TEST(CtCard, PageRegisterReadsTheFixedBitsAndTheWindowJumpers) {
    for (uint32_t window = 0xC0000; window <= 0xDC000; window += 0x4000) {
        CardPc m({}, Ct(0x280, window, 0xDAC1));
        // Windows lie 16 KB apart, numbered 0 to 7. CC000h gives 3, which reads back as 80h | 18h
        // = 98h.
        const uint8_t jumpers = uint8_t((window - 0xC0000) / 0x4000);
        EXPECT_EQ(m.pc->In8(Port(0x280)), 0x80 | jumpers << 3) << std::hex << window;
        m.pc->Out8(Port(0x280), 0x5A);
        EXPECT_EQ(m.pc->In8(Port(0x280)), 0x80 | jumpers << 3) << "the page does not read back";
        EXPECT_EQ(m.ct_card->Page(), 0x5A);
        EXPECT_EQ(m.ct_card->Window(), PhysAddr(window));
    }
}

TEST(CtCard, WindowShowsTheSelectedTwoKilobytePage) {
    CardPc m({}, Ct(0x300, 0xCC000, 0xBFB7));  // 512 KB
    const std::vector<uint8_t> image = Pattern(0x80000);
    for (uint8_t page : std::initializer_list<uint8_t>{0x00, 0x01, 0x80, 0xFF}) {
        // Page 80h starts at 40000h, and FFh at 7F800h, the last 2 KB of the chip.
        m.pc->Out8(Port(0x300), page);
        EXPECT_EQ(m.pc->Read8(PhysAddr(0xCC000)), image[uint32_t(page) << 11]) << int(page);
        EXPECT_EQ(m.pc->Read8(PhysAddr(0xCC7FF)), image[(uint32_t(page) << 11) + 0x7FF]) << int(page);
    }
    EXPECT_EQ(m.pc->Read8(PhysAddr(0xCC800)), 0xFF) << "the window is 2 KB";
    std::vector<uint8_t> block(0x800);
    m.pc->Out8(Port(0x300), 0x21);
    m.pc->ReadBlock(PhysAddr(0xCC000), block);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), image.begin() + 0x21 * 0x800));
}

TEST(CtCard, ASmallChipRepeatsInTheCardsAddressRange) {
    CardPc m({}, Ct(0x300, 0xC4000, 0xDAC1));  // 128 KB
    const std::vector<uint8_t> image = Pattern(0x20000);
    // Page 85h means offset 42800h; modulo 128 KB that is 2800h, the start of page 05h.
    m.pc->Out8(Port(0x300), 0x80 | 0x05);  // A18 set, as the program addresses a small chip
    EXPECT_EQ(m.pc->Read8(PhysAddr(0xC4010)), image[0x05 * 0x800 + 0x10]);
    m.pc->Out8(Port(0x300), 0x05);
    EXPECT_EQ(m.pc->Read8(PhysAddr(0xC4010)), image[0x05 * 0x800 + 0x10]);
}

TEST(CtCard, WritesReachTheChip) {
    CardPc m({}, Ct(0x300, 0xCC000, 0xBFB7));
    auto write = [&](uint32_t o, uint8_t v) {
        // Splits a chip offset into page and window offset: 5555h becomes page 0Ah, offset 555h,
        // and 2AAAh becomes page 05h, offset 2AAh.
        m.pc->Out8(Port(0x300), uint8_t(o >> 11));
        m.pc->Write8(PhysAddr(0xCC000 + (o & 0x7FF)), v);
    };
    write(0x5555, 0xAA);
    write(0x2AAA, 0x55);
    write(0x5555, 0x90);
    // The last command write left page 0Ah selected; the ID codes are read at chip offsets 0 and
    // 1, so page 0 must come back first.
    m.pc->Out8(Port(0x300), 0);
    EXPECT_EQ(m.pc->Read8(PhysAddr(0xCC000)), 0xBF);
    EXPECT_EQ(m.pc->Read8(PhysAddr(0xCC001)), 0xB7);
}

}  // namespace
}  // namespace romsmith::machine

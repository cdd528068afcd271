/*
 * Derives the jumper setting from the window address and reports it at the card's port: CC000h
 * gives jumpers 3, read as 98h.
 */
#include "machine/ct_card.h"

namespace romsmith::machine {

namespace {
constexpr uint8_t kAlwaysSet = 0x80;
}

CtCard::CtCard(uint32_t window, std::unique_ptr<dos_runtime::MemoryDevice> chip, uint32_t chip_span)
    : jumpers_(uint8_t(((window - kFirstWindow) / kJumperStep) & 7)), chip_(std::move(chip)), chip_span_(chip_span) {}

uint8_t CtCard::In8(uint16_t port) {
    (void)port;
    return uint8_t(kAlwaysSet | jumpers_ << 3);
}

}  // namespace romsmith::machine

#include "machine/flash/chip_catalogue.h"

#include <algorithm>
#include <utility>

#include "machine/flash/intel_flash.h"
#include "machine/flash/jedec_flash.h"
#include "machine/flash/jedec_page_flash.h"
#include "machine/flash/macronix_page_flash.h"
#include "machine/flash/single_cycle_flash.h"
#include "machine/flash/twelve_volt_flash.h"

namespace romsmith::machine {

namespace {

using Org = ChipOrganisation;
using Routine = ChipRoutine;
using Organisation = ChipOrganisation;

constexpr CatalogueRow kRows[] = {
    {0xB0C9, 1024, Organisation::Sectored, {{{15, 0x10000}, {8, 0x2000}}}, 128, Routine::Sharp},  // LHF00L02/6/7/3.3V (LPC)
    {0xB0CA, 2048, Organisation::Sectored, {{{16, 0x1000}, {30, 0x10000}, {8, 0x2000}}}, 128, Routine::Sharp},  // LHF00L01/3.3V (LPC)
    {0xB0CF, 1024, Organisation::Sectored, {{{15, 0x10000}, {8, 0x2000}}}, 128, Routine::Sharp},  // LHF00L03/4/5/3.3V (FWH)
    {0x0423, 512, Organisation::Sectored, {{{7, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // MBM29F400TC/5V
    {0x0427, 2048, Organisation::Sectored, {{{7, 0x40000}, {1, 0x38000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // MBM29PL160TD/3V
    {0x0434, 256, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {3, 0x10000}}}, 128, Routine::Jedec},  // MBM29F002BC/5V
    {0x0445, 2048, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x38000}, {7, 0x40000}}}, 128, Routine::Jedec},  // MBM29PL160BD/3V
    {0x0449, 2048, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {31, 0x10000}}}, 128, Routine::Jedec},  // MBM29LV160BE/3V
    {0x0451, 256, Organisation::Sectored, {{{3, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // MBM29F200TC/5V
    {0x0457, 256, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {3, 0x10000}}}, 128, Routine::Jedec},  // MBM29F200BC/5V
    {0x04A4, 512, Organisation::Sectored, {{{8, 0x10000}}}, 128, Routine::Jedec},  // MBM29F040C/5V
    {0x04AB, 512, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {7, 0x10000}}}, 128, Routine::Jedec},  // MBM29F400BC/5V
    {0x04B0, 256, Organisation::Sectored, {{{3, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // MBM29F002TC/5V
    {0x04C4, 2048, Organisation::Sectored, {{{31, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // MBM29LV160TE/3V
    {0x04D4, 4096, Organisation::Sectored, {{{64, 0x10000}}}, 128, Routine::Jedec},  // MBM29F033C/5V
    {0x9794, 512, Organisation::Sectored, {{{8, 0x10000}}}, 128, Routine::Jedec},  // TMS29xF040 (3.3/2.7V)
    {0x2002, 64, Organisation::WholeChipZeroFirst, {{}}, 128, Routine::Pulse12V},  // M28F512/12V
    {0x2007, 128, Organisation::WholeChipZeroFirst, {{}}, 128, Routine::Pulse12V},  // M28F101/12V
    {0x2008, 512, Organisation::Sectored, {{{8, 0x10000}}}, 128, Routine::LockedIntel},  // M50FLW040A/3V (LPC/FWH)
    {0x2020, 128, Organisation::Sectored, {{{8, 0x4000}}}, 128, Routine::Jedec},  // M29F010B/5V
    {0x2023, 128, Organisation::Sectored, {{{8, 0x4000}}}, 128, Routine::Jedec},  // M29W010B/3V
    {0x2024, 64, Organisation::WholeChip, {{}}, 128, Routine::JedecChip},  // M29F512B/5V
    {0x2026, 512, Organisation::Sectored, {{{8, 0x10000}}}, 128, Routine::LockedIntel},  // M50LPW040/3V (LPC)
    {0x2027, 64, Organisation::WholeChip, {{}}, 128, Routine::JedecChip},  // M29W512B/3V
    {0x2028, 512, Organisation::Sectored, {{{8, 0x10000}}}, 128, Routine::LockedIntel},  // M50FLW040B/3V (LPC/FWH)
    {0x2029, 256, Organisation::Sectored, {{{3, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::LockedIntel},  // M50FW002/3V (FWH)
    {0x202C, 512, Organisation::Sectored, {{{8, 0x10000}}}, 128, Routine::LockedIntel},  // M50FW040/3V (FWH)
    {0x202D, 1024, Organisation::Sectored, {{{16, 0x10000}}}, 128, Routine::LockedIntel},  // M50FW080/3V (FWH)
    {0x202E, 2048, Organisation::Sectored, {{{32, 0x10000}}}, 128, Routine::LockedIntel},  // M50FW016/3V (FWH)
    {0x202F, 1024, Organisation::Sectored, {{{16, 0x10000}}}, 128, Routine::LockedIntel},  // M50LPW080/3V (LPC)
    {0x2031, 256, Organisation::Sectored, {{{3, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::LockedIntel},  // M50LPW002/3V (LPC)
    {0x2034, 256, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {3, 0x10000}}}, 128, Routine::Jedec},  // M29F002(B)B/5V
    {0x2049, 2048, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {31, 0x10000}}}, 128, Routine::Jedec},  // M29W160BB/DB/3V
    {0x204B, 2048, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {31, 0x10000}}}, 128, Routine::Jedec},  // M29F160BB/5V
    {0x2051, 256, Organisation::Sectored, {{{3, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // M29W200BT/3V
    {0x2057, 256, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {3, 0x10000}}}, 128, Routine::Jedec},  // M29W200BB/3V
    {0x2058, 1024, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {15, 0x10000}}}, 128, Routine::Jedec},  // M29F800AB/5V
    {0x205B, 1024, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {15, 0x10000}}}, 128, Routine::Jedec},  // M29W800(A)B/3V
    {0x2080, 1024, Organisation::Sectored, {{{16, 0x10000}}}, 128, Routine::LockedIntel},  // M50FLW080A/3V (LPC/FWH)
    {0x2081, 1024, Organisation::Sectored, {{{16, 0x10000}}}, 128, Routine::LockedIntel},  // M50FLW080B/3V (LPC/FWH)
    {0x20A8, 32, Organisation::WholeChipZeroFirst, {{}}, 128, Routine::Pulse12V},  // M28F256/12V
    {0x20AD, 2048, Organisation::Sectored, {{{32, 0x10000}}}, 128, Routine::Jedec},  // M29F016B/5V
    {0x20B0, 256, Organisation::Sectored, {{{3, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // M29F002(B)(N)T/5V
    {0x20C3, 256, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {3, 0x10000}}}, 128, Routine::Jedec},  // M29W022BB/3V
    {0x20C4, 256, Organisation::Sectored, {{{3, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // M29W022BT/3V
    {0x20CC, 2048, Organisation::Sectored, {{{31, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // M29F160BT/5V
    {0x20D0, 128, Organisation::Sectored, {{{1, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // M29F100(B)T/5V
    {0x20D1, 128, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {1, 0x10000}}}, 128, Routine::Jedec},  // M29F100(B)B/5V
    {0x20D2, 1024, Organisation::Sectored, {{{15, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // M29W008(A)T/3V
    {0x20D3, 256, Organisation::Sectored, {{{3, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // M29F200(B)T/5V
    {0x20D4, 256, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {3, 0x10000}}}, 128, Routine::Jedec},  // M29F200(B)B/5V
    {0x20D5, 512, Organisation::Sectored, {{{7, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // M29F400(B)T/5V
    {0x20D6, 512, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {7, 0x10000}}}, 128, Routine::Jedec},  // M29F400(B)B/5V
    {0x20D7, 1024, Organisation::Sectored, {{{15, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // M29W800(A)T/3V
    {0x20DC, 1024, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {15, 0x10000}}}, 128, Routine::Jedec},  // M29W008(A)B/3V
    {0x20E2, 512, Organisation::Sectored, {{{8, 0x10000}}}, 128, Routine::Jedec},  // M29F040(B)/5V
    {0x20E3, 512, Organisation::Sectored, {{{8, 0x10000}}}, 128, Routine::Jedec},  // M29W040(B)/3V
    {0x20EA, 512, Organisation::Sectored, {{{7, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // M29W004(B)T/3V
    {0x20EB, 512, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {7, 0x10000}}}, 128, Routine::Jedec},  // M29W004(B)B/3V
    {0x20EC, 1024, Organisation::Sectored, {{{15, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // M29F800AT/5V
    {0x20EE, 512, Organisation::Sectored, {{{7, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // M29W400(B)T/3V
    {0x20EF, 512, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {7, 0x10000}}}, 128, Routine::Jedec},  // M29W400(B)B/3V
    {0x20F1, 1024, Organisation::Sectored, {{{16, 0x10000}}}, 128, Routine::Jedec},  // M29F080A/5V
    {0x20F4, 256, Organisation::WholeChipZeroFirst, {{}}, 128, Routine::Pulse12V},  // M28F201/12V
    {0x20F5, 256, Organisation::WholeChipZeroFirst, {{}}, 128, Routine::Pulse12V},  // M28W201/12V
    {0x7FA0, 128, Organisation::Sectored, {{{256, 0x200}}}, 128, Routine::Jedec},  // IM29F001T/5V
    {0x7FA1, 256, Organisation::Sectored, {{{512, 0x200}}}, 128, Routine::Jedec},  // IM29F002T/5V
    {0x7FA2, 256, Organisation::Sectored, {{{512, 0x200}}}, 128, Routine::Jedec},  // IM29F002B/5V
    {0x7FA3, 128, Organisation::Sectored, {{{256, 0x200}}}, 128, Routine::Jedec},  // IM29F001B/5V
    {0x7FA5, 128, Organisation::Sectored, {{{256, 0x200}}}, 128, Routine::Jedec},  // IM29LV001T/3.3V
    {0x7FA6, 128, Organisation::Sectored, {{{256, 0x200}}}, 128, Routine::Jedec},  // IM29LV001B/3.3V
    {0x7FA7, 512, Organisation::Sectored, {{{512, 0x400}}}, 128, Routine::Jedec},  // IM29LV004T/3.3V
    {0x7FA8, 512, Organisation::Sectored, {{{512, 0x400}}}, 128, Routine::Jedec},  // IM29LV004B/3.3V
    {0x7FAE, 512, Organisation::Sectored, {{{512, 0x400}}}, 128, Routine::Jedec},  // IM29F004B/5V
    {0x7FAF, 512, Organisation::Sectored, {{{512, 0x400}}}, 128, Routine::Jedec},  // IM29F004T/5V
    {0xAD23, 512, Organisation::Sectored, {{{7, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // HY29F400T/5V
    {0xAD34, 256, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {3, 0x10000}}}, 128, Routine::Jedec},  // HY29F002B/5V
    {0xAD40, 512, Organisation::Sectored, {{{8, 0x10000}}}, 128, Routine::Jedec},  // HY29F040/5V
    {0xAD49, 2048, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {31, 0x10000}}}, 128, Routine::Jedec},  // HY29LV160B/5V
    {0xAD58, 1024, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {15, 0x10000}}}, 128, Routine::Jedec},  // HY29F800B/5V
    {0xADA4, 512, Organisation::Sectored, {{{8, 0x10000}}}, 128, Routine::Jedec},  // HY29F040A/5V
    {0xADAB, 512, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {7, 0x10000}}}, 128, Routine::Jedec},  // HY29F400B/5V
    {0xADB0, 256, Organisation::Sectored, {{{3, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // HY29F002T/5V
    {0xADC4, 2048, Organisation::Sectored, {{{31, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // HY29LV160T/5V
    {0xADD5, 1024, Organisation::Sectored, {{{16, 0x10000}}}, 128, Routine::Jedec},  // HY29F080/5V
    {0xADD6, 1024, Organisation::Sectored, {{{15, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // HY29F800T/5V
    {0x9D1B, 64, Organisation::Sectored, {{{16, 0x1000}}}, 128, Routine::Jedec},  // Pm39LV512(R)/3.3V
    {0x9D1C, 128, Organisation::Sectored, {{{32, 0x1000}}}, 128, Routine::Jedec},  // Pm39F010/5V or Pm39LV010(R)/3.3V
    {0x9D1D, 256, Organisation::Sectored, {{{1, 0x20000}, {1, 0x18000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // Pm29F002T/5V
    {0x9D1E, 512, Organisation::Sectored, {{{3, 0x20000}, {1, 0x18000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // Pm29F004T/5V or Pm29LV104T/3.3V
    {0x9D2D, 256, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x18000}, {1, 0x20000}}}, 128, Routine::Jedec},  // Pm29F002B/5V
    {0x9D2E, 512, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x18000}, {3, 0x20000}}}, 128, Routine::Jedec},  // Pm29F004B/5V or Pm29LV104B/3.3V
    {0x9D3D, 256, Organisation::Sectored, {{{64, 0x1000}}}, 128, Routine::Jedec},  // Pm39LV020/3.3V
    {0x9D3E, 512, Organisation::Sectored, {{{128, 0x1000}}}, 128, Routine::Jedec},  // Pm39LV040/3.3V
    {0x9D4D, 256, Organisation::Sectored, {{{64, 0x1000}}}, 128, Routine::Jedec},  // Pm39F020/5V
    {0x9D4E, 512, Organisation::Sectored, {{{128, 0x1000}}}, 128, Routine::Jedec},  // Pm39F040/5V
    {0x9D6A, 1024, Organisation::Sectored, {{{256, 0x1000}}}, 128, Routine::LockedJedec},  // Pm49FL008/3.3V (LPC/FWH)
    {0x9D6D, 256, Organisation::Sectored, {{{64, 0x1000}}}, 128, Routine::LockedJedec},  // Pm49FL002/3.3V (LPC/FWH)
    {0x9D6E, 512, Organisation::Sectored, {{{128, 0x1000}}}, 128, Routine::LockedJedec},  // Pm49FL004/3.3V (LPC/FWH)
    {0x1C04, 512, Organisation::Sectored, {{{8, 0x10000}}}, 128, Routine::Jedec},  // EN29F040(A)/5V
    {0x1C08, 1024, Organisation::Sectored, {{{16, 0x10000}}}, 128, Routine::Jedec},  // EN29F080/5V
    {0x1C20, 128, Organisation::Sectored, {{{8, 0x4000}}}, 128, Routine::Jedec},  // EN29F010/5V
    {0x1C21, 64, Organisation::Sectored, {{{4, 0x4000}}}, 128, Routine::Jedec},  // EN29F512/5V
    {0x1C49, 2048, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {31, 0x10000}}}, 128, Routine::Jedec},  // EN29LV160B/3V
    {0x1C4F, 512, Organisation::Sectored, {{{8, 0x10000}}}, 128, Routine::Jedec},  // EN29LV040/3V
    {0x1C5B, 1024, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {15, 0x10000}}}, 128, Routine::Jedec},  // EN29LV800(A)B/3V
    {0x1C6E, 128, Organisation::Sectored, {{{8, 0x4000}}}, 128, Routine::Jedec},  // EN29LV010/3V
    {0x1C6F, 64, Organisation::Sectored, {{{4, 0x4000}}}, 128, Routine::Jedec},  // EN29LV512/3V
    {0x1C89, 1024, Organisation::Sectored, {{{15, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // EN29F800T/5V
    {0x1C8A, 1024, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {15, 0x10000}}}, 128, Routine::Jedec},  // EN29F800B/5V
    {0x1C92, 256, Organisation::Sectored, {{{3, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // EN29F002(A)T/5V
    {0x1C97, 256, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {3, 0x10000}}}, 128, Routine::Jedec},  // EN29F002(A)B/5V
    {0x1CB9, 512, Organisation::Sectored, {{{7, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // EN29LV400T/3V
    {0x1CBA, 512, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {7, 0x10000}}}, 128, Routine::Jedec},  // EN29LV400B/3V
    {0x1CC4, 2048, Organisation::Sectored, {{{31, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // EN29LV160T/3V
    {0x1CDA, 1024, Organisation::Sectored, {{{15, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // EN29LV800(A)T/3V
    {0x4000, 64, Organisation::Sectored, {{{128, 0x200}}}, 128, Routine::Jedec},  // V29C51000T/5V
    {0x4001, 128, Organisation::Sectored, {{{256, 0x200}}}, 128, Routine::Jedec},  // V29C51001T/5V
    {0x4002, 256, Organisation::Sectored, {{{512, 0x200}}}, 128, Routine::Jedec},  // V29C51002T/5V
    {0x4003, 512, Organisation::Sectored, {{{512, 0x400}}}, 128, Routine::Jedec},  // V29C51004T/5V
    {0x4013, 512, Organisation::Sectored, {{{512, 0x400}}}, 128, Routine::Jedec},  // V29C51400T/5V
    {0x4020, 64, Organisation::Sectored, {{{128, 0x200}}}, 128, Routine::Jedec},  // V29LC51000/5V
    {0x4060, 128, Organisation::Sectored, {{{256, 0x200}}}, 128, Routine::Jedec},  // V29LC51001/5V
    {0x4063, 512, Organisation::Sectored, {{{512, 0x400}}}, 128, Routine::Jedec},  // V29C31004T/3.3V
    {0x4073, 512, Organisation::Sectored, {{{512, 0x400}}}, 128, Routine::Jedec},  // V29C31004B/3.3V
    {0x4082, 256, Organisation::Sectored, {{{512, 0x200}}}, 128, Routine::Jedec},  // V29LC51002/5V
    {0x4083, 512, Organisation::Sectored, {{{512, 0x400}}}, 128, Routine::Jedec},  // V29C31400T/3.3V
    {0x40A0, 64, Organisation::Sectored, {{{128, 0x200}}}, 128, Routine::Jedec},  // V29C51000B/5V
    {0x40A1, 128, Organisation::Sectored, {{{256, 0x200}}}, 128, Routine::Jedec},  // V29C51001B/5V
    {0x40A2, 256, Organisation::Sectored, {{{512, 0x200}}}, 128, Routine::Jedec},  // V29C51002B/5V
    {0x40A3, 512, Organisation::Sectored, {{{512, 0x400}}}, 128, Routine::Jedec},  // V29C51004B/5V
    {0x40B3, 512, Organisation::Sectored, {{{512, 0x400}}}, 128, Routine::Jedec},  // V29C51400B/5V
    {0x40C3, 512, Organisation::Sectored, {{{512, 0x400}}}, 128, Routine::Jedec},  // V29C31004B/3.3V
    {0xD5B4, 128, Organisation::WholeChipZeroFirst, {{}}, 128, Routine::Pulse12V},  // IS28F010/12V
    {0xD5BD, 256, Organisation::WholeChipZeroFirst, {{}}, 128, Routine::Pulse12V},  // IS28F020/12V
    {0x5234, 256, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {3, 0x10000}}}, 128, Routine::Jedec},  // AS29F002B/5V
    {0x5251, 256, Organisation::Sectored, {{{3, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // AS29F200T/5V
    {0x5257, 256, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {3, 0x10000}}}, 128, Routine::Jedec},  // AS29F200B/5V
    {0x525B, 1024, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {15, 0x10000}}}, 128, Routine::Jedec},  // AS29LV800B/3V
    {0x52A4, 512, Organisation::Sectored, {{{8, 0x10000}}}, 128, Routine::Jedec},  // AS29F040/5V
    {0x52B0, 256, Organisation::Sectored, {{{3, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // AS29F002T/5V
    {0x52B9, 512, Organisation::Sectored, {{{7, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // AS29LV400T/3V
    {0x52BA, 512, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {7, 0x10000}}}, 128, Routine::Jedec},  // AS29LV400B/3V
    {0x52DA, 1024, Organisation::Sectored, {{{15, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // AS29LV800T/3V
    {0x370D, 256, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {3, 0x10000}}}, 128, Routine::Jedec},  // A29002(1)B/5V
    {0x370E, 1024, Organisation::Sectored, {{{15, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // A29800T/5V
    {0x371A, 1024, Organisation::Sectored, {{{15, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // A29L008T/800T/3V
    {0x3729, 2048, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {31, 0x10000}}}, 128, Routine::Jedec},  // A29L160B/3V
    {0x3731, 512, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {7, 0x10000}}}, 128, Routine::Jedec},  // A29400B/5V
    {0x3734, 512, Organisation::Sectored, {{{7, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // A29L004T/400B/3V
    {0x374C, 128, Organisation::Sectored, {{{1, 0x2000}, {2, 0x1000}, {1, 0x4000}, {3, 0x8000}}}, 128, Routine::Jedec},  // A29001(1)B/5V
    {0x3786, 512, Organisation::Sectored, {{{8, 0x10000}}}, 128, Routine::Jedec},  // A29040(A/B)/5V
    {0x378C, 256, Organisation::Sectored, {{{3, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // A29002(1)T/5V
    {0x378F, 1024, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {15, 0x10000}}}, 128, Routine::Jedec},  // A29800B/5V
    {0x3792, 512, Organisation::Sectored, {{{8, 0x10000}}}, 128, Routine::Jedec},  // A29L040/3V
    {0x379B, 1024, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {15, 0x10000}}}, 128, Routine::Jedec},  // A29L008B/800B/3V
    {0x37A1, 128, Organisation::Sectored, {{{3, 0x8000}, {1, 0x4000}, {2, 0x1000}, {1, 0x2000}}}, 128, Routine::Jedec},  // A29001(1)T/5V
    {0x37A4, 128, Organisation::Sectored, {{{4, 0x8000}}}, 128, Routine::Jedec},  // A29010/5V
    {0x37A8, 2048, Organisation::Sectored, {{{31, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // A29L160T/3V
    {0x37B0, 512, Organisation::Sectored, {{{7, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // A29400T/5V
    {0x37B5, 512, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {7, 0x10000}}}, 128, Routine::Jedec},  // A29L004B/400B/5V
    {0xC211, 128, Organisation::Sectored, {{{8, 0x4000}}}, 128, Routine::Macronix12V},  // MX28F1000/12V
    {0xC218, 128, Organisation::Sectored, {{{1, 0x10000}, {1, 0x8000}, {2, 0x2000}, {2, 0x1000}, {1, 0x2000}}}, 128, Routine::Jedec},  // MX29F001T/5V
    {0xC219, 128, Organisation::Sectored, {{{1, 0x2000}, {2, 0x1000}, {2, 0x2000}, {1, 0x8000}, {1, 0x10000}}}, 128, Routine::Jedec},  // MX29F001B/5V
    {0xC21A, 128, Organisation::Sectored, {{{7, 0x4000}, {4, 0x1000}}}, 128, Routine::Macronix12V},  // MX28F1000P/12V
    {0xC223, 512, Organisation::Sectored, {{{7, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // MX29F400T/5V
    {0xC22A, 256, Organisation::Sectored, {{{4, 0x1000}, {14, 0x4000}, {4, 0x1000}}}, 128, Routine::Macronix12V},  // MX28F2000P/12V
    {0xC22D, 256, Organisation::Sectored, {{{1, 0x20000}, {1, 0x18000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Intel},  // MX28F002T/12V
    {0xC22E, 256, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x18000}, {1, 0x20000}}}, 128, Routine::Intel},  // MX28F002B/12V
    {0xC234, 256, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {3, 0x10000}}}, 128, Routine::Jedec},  // MX29F002(N)B/5V
    {0xC236, 256, Organisation::Sectored, {{{3, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // MX29F022T/5V
    {0xC237, 256, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {3, 0x10000}}}, 128, Routine::Jedec},  // MX29F022B/5V
    {0xC238, 1024, Organisation::Sectored, {{{16, 0x10000}}}, 128, Routine::Jedec},  // MX29LV081/3V
    {0xC23C, 256, Organisation::Sectored, {{{14, 0x4000}, {8, 0x1000}}}, 128, Routine::Macronix12V},  // MX28F2000T/12V
    {0xC23E, 1024, Organisation::Sectored, {{{15, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // MX29LV008T/3V
    {0xC245, 512, Organisation::Sectored, {{{7, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // MX29F004T/5V
    {0xC246, 512, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {7, 0x10000}}}, 128, Routine::Jedec},  // MX29F004B/5V
    {0xC249, 2048, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {31, 0x10000}}}, 128, Routine::Jedec},  // MX29LV160B/3V
    {0xC24F, 512, Organisation::Sectored, {{{8, 0x10000}}}, 128, Routine::Jedec},  // MX29LV040/3V
    {0xC251, 256, Organisation::Sectored, {{{3, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // MX29F200T/5V
    {0xC257, 256, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {3, 0x10000}}}, 128, Routine::Jedec},  // MX29F200B/5V
    {0xC258, 1024, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {15, 0x10000}}}, 128, Routine::Jedec},  // MX29F800B/5V
    {0xC25B, 1024, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {15, 0x10000}}}, 128, Routine::Jedec},  // MX29LV800B/3V
    {0xC26B, 2048, Organisation::WholeChip, {{}}, 128, Routine::MacronixChip},  // MX29F1615/5V
    {0xC2A4, 512, Organisation::Sectored, {{{8, 0x10000}}}, 128, Routine::Jedec},  // MX29F040/5V
    {0xC2AB, 512, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {7, 0x10000}}}, 128, Routine::Jedec},  // MX29F400B/5V
    {0xC2AD, 2048, Organisation::Sectored, {{{32, 0x10000}}}, 128, Routine::Jedec},  // MX29F016/5V
    {0xC2B0, 256, Organisation::Sectored, {{{3, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // MX29F002(N)T/5V
    {0xC2B5, 512, Organisation::Sectored, {{{7, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // MX29LV004T/3V
    {0xC2B6, 512, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {7, 0x10000}}}, 128, Routine::Jedec},  // MX29LV004B/3V
    {0xC2B9, 512, Organisation::Sectored, {{{7, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // MX29LV400T/3V
    {0xC2BA, 512, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {7, 0x10000}}}, 128, Routine::Jedec},  // MX29LV400B/3V
    {0xC2C4, 2048, Organisation::Sectored, {{{31, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // MX29LV160T/3V
    {0xC2D5, 1024, Organisation::Sectored, {{{16, 0x10000}}}, 128, Routine::Jedec},  // MX29F080/5V
    {0xC2D6, 1024, Organisation::Sectored, {{{15, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // MX29F800T/5V
    {0xC2D9, 128, Organisation::Sectored, {{{1, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // MX29F100T/5V
    {0xC2DA, 1024, Organisation::Sectored, {{{15, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // MX29LV800T/3V
    {0xC2DF, 128, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {1, 0x10000}}}, 128, Routine::Jedec},  // MX29F100B/5V
    {0xC2F6, 2048, Organisation::Sectored, {{{32, 0x10000}}}, 128, Routine::MacronixSector},  // MX29L1611G/11V
    {0xC2F8, 2048, Organisation::Sectored, {{{32, 0x10000}}}, 128, Routine::MacronixSector},  // MX29L1611/3.3V
    {0xC2F9, 4096, Organisation::Sectored, {{{32, 0x20000}}}, 128, Routine::MacronixSector},  // MX29L3211/3.3V
    {0xC2FA, 2048, Organisation::Sectored, {{{16, 0x20000}}}, 128, Routine::MacronixSector},  // MX29F1610A/5V
    {0x3134, 256, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {3, 0x10000}}}, 128, Routine::Jedec},  // CAT29F(N)002B/5V
    {0x317C, 256, Organisation::Sectored, {{{1, 0x20000}, {1, 0x18000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Intel},  // CAT28F002T/12V
    {0x317D, 256, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x18000}, {1, 0x20000}}}, 128, Routine::Intel},  // CAT28F002B/12V
    {0x3184, 192, Organisation::Sectored, {{{1, 0x10000}, {1, 0x18000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Intel},  // CAT28F150T/12V
    {0x3185, 192, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x18000}, {1, 0x10000}}}, 128, Routine::Intel},  // CAT28F150B/12V
    {0x3194, 128, Organisation::Sectored, {{{1, 0x1C000}, {2, 0x1000}, {1, 0x2000}}}, 128, Routine::Intel},  // CAT28F001T/12V
    {0x3195, 128, Organisation::Sectored, {{{1, 0x2000}, {2, 0x1000}, {1, 0x1C000}}}, 128, Routine::Intel},  // CAT28F001B/12V
    {0x31B0, 256, Organisation::Sectored, {{{3, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // CAT29F(N)002T/5V
    {0x31B1, 192, Organisation::WholeChipZeroFirst, {{}}, 128, Routine::Pulse12V},  // CAT28F015T/12V
    {0x31B2, 192, Organisation::WholeChipZeroFirst, {{}}, 128, Routine::Pulse12V},  // CAT28F015B/12V
    {0x31B4, 128, Organisation::WholeChipZeroFirst, {{}}, 128, Routine::Pulse12V},  // CAT28F010/12V
    {0x31B8, 64, Organisation::WholeChipZeroFirst, {{}}, 128, Routine::Pulse12V},  // CAT28F512/12V
    {0x31BD, 256, Organisation::WholeChipZeroFirst, {{}}, 128, Routine::Pulse12V},  // CAT28F020/12V
    {0x0120, 128, Organisation::Sectored, {{{8, 0x4000}}}, 128, Routine::Jedec},  // Am29F010(A/B)/5V
    {0x0123, 512, Organisation::Sectored, {{{7, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // Am29F400AT/BT/5V
    {0x0125, 64, Organisation::WholeChipZeroFirst, {{}}, 128, Routine::Pulse12V},  // Am28F512/12V
    {0x0129, 256, Organisation::WholeChip, {{}}, 128, Routine::Embedded12V},  // Am28F020A/12V
    {0x012A, 256, Organisation::WholeChipZeroFirst, {{}}, 128, Routine::Pulse12V},  // Am28F020/12V
    {0x012F, 32, Organisation::WholeChip, {{}}, 128, Routine::Embedded12V},  // Am28F256A/12V
    {0x0134, 256, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {3, 0x10000}}}, 128, Routine::Jedec},  // Am29F002(N)(B)B/5V
    {0x0137, 1024, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {15, 0x10000}}}, 128, Routine::Jedec},  // Am29LV008(B)B/3V
    {0x0138, 1024, Organisation::Sectored, {{{16, 0x10000}}}, 128, Routine::Jedec},  // Am29LV081B/3V
    {0x013B, 256, Organisation::Sectored, {{{3, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // Am29LV200(B)T/3V
    {0x013D, 2048, Organisation::Sectored, {{{32, 0x10000}}}, 128, Routine::Jedec},  // Am29F017B/5V
    {0x013E, 1024, Organisation::Sectored, {{{15, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // Am29LV008(B)T/3V
    {0x0140, 256, Organisation::Sectored, {{{3, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // Am29LV002(B)T/3V
    {0x0141, 4096, Organisation::Sectored, {{{64, 0x10000}}}, 128, Routine::Jedec},  // Am29F032B/5V
    {0x0145, 2048, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x38000}, {7, 0x40000}}}, 128, Routine::Jedec},  // Am29PL160CB/3V
    {0x0149, 2048, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {31, 0x10000}}}, 128, Routine::Jedec},  // Am29LV160BB/DB/3V
    {0x014C, 2048, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {31, 0x10000}}}, 128, Routine::Jedec},  // Am29LV116BB/3V
    {0x014F, 512, Organisation::Sectored, {{{8, 0x10000}}}, 128, Routine::Jedec},  // Am29LV040B/3V
    {0x0151, 256, Organisation::Sectored, {{{3, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // Am29F200AT/BT/5V
    {0x0157, 256, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {3, 0x10000}}}, 128, Routine::Jedec},  // Am29F200AB/BB/5V
    {0x0158, 1024, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {15, 0x10000}}}, 128, Routine::Jedec},  // Am29F800(B)B/5V
    {0x015B, 1024, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {15, 0x10000}}}, 128, Routine::Jedec},  // Am29LV800BB/3V
    {0x016B, 1024, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {15, 0x10000}}}, 128, Routine::Jedec},  // Am29SL800CB/1.8V
    {0x016D, 128, Organisation::Sectored, {{{1, 0x2000}, {2, 0x1000}, {7, 0x4000}}}, 128, Routine::Jedec},  // Am29LV001BB/3V
    {0x016E, 128, Organisation::Sectored, {{{8, 0x4000}}}, 128, Routine::Jedec},  // Am29LV010B/3V
    {0x0177, 512, Organisation::Sectored, {{{7, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // Am29F004BT/5V
    {0x017B, 512, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {7, 0x10000}}}, 128, Routine::Jedec},  // Am29F004BB/5V
    {0x0193, 8192, Organisation::Sectored, {{{128, 0x10000}}}, 128, Routine::Jedec},  // Am29LV065D/3V
    {0x01A1, 32, Organisation::WholeChipZeroFirst, {{}}, 128, Routine::Pulse12V},  // Am28F256/12V
    {0x01A2, 128, Organisation::WholeChip, {{}}, 128, Routine::Embedded12V},  // Am28F010A/12V
    {0x01A3, 4096, Organisation::Sectored, {{{64, 0x10000}}}, 128, Routine::Jedec},  // Am29LV033C/3V
    {0x01A4, 512, Organisation::Sectored, {{{8, 0x10000}}}, 128, Routine::Jedec},  // Am29F040(B)/5V
    {0x01A7, 128, Organisation::WholeChipZeroFirst, {{}}, 128, Routine::Pulse12V},  // Am28F010/12V
    {0x01AB, 512, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {7, 0x10000}}}, 128, Routine::Jedec},  // Am29F400AB/BB/5V
    {0x01AD, 2048, Organisation::Sectored, {{{32, 0x10000}}}, 128, Routine::Jedec},  // Am29F016(B)/5V
    {0x01AE, 64, Organisation::WholeChip, {{}}, 128, Routine::Embedded12V},  // Am28F512A/12V
    {0x01B0, 256, Organisation::Sectored, {{{3, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // Am29F002(N)(B)T/5V
    {0x01B5, 512, Organisation::Sectored, {{{7, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // Am29LV004(B)T/3V
    {0x01B6, 512, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {7, 0x10000}}}, 128, Routine::Jedec},  // Am29LV004(B)B/3V
    {0x01B9, 512, Organisation::Sectored, {{{7, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // Am29LV400(B)T/3V
    {0x01BA, 512, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {7, 0x10000}}}, 128, Routine::Jedec},  // Am29LV400(B)B/3V
    {0x01BF, 256, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {3, 0x10000}}}, 128, Routine::Jedec},  // Am29LV200(B)B/3V
    {0x01C2, 256, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {3, 0x10000}}}, 128, Routine::Jedec},  // Am29LV002(B)B/3V
    {0x01C4, 2048, Organisation::Sectored, {{{31, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // Am29LV160BT/DT/3V
    {0x01C7, 2048, Organisation::Sectored, {{{31, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // Am29LV116BT/3V
    {0x01C8, 2048, Organisation::Sectored, {{{32, 0x10000}}}, 128, Routine::Jedec},  // Am29LV017B/3V
    {0x01D2, 2048, Organisation::Sectored, {{{31, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // Am29F160DT/5V
    {0x01D5, 1024, Organisation::Sectored, {{{16, 0x10000}}}, 128, Routine::Jedec},  // Am29F080(B)/5V
    {0x01D6, 1024, Organisation::Sectored, {{{15, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // Am29F800(B)T/5V
    {0x01D8, 2048, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {31, 0x10000}}}, 128, Routine::Jedec},  // Am29F160DB/5V
    {0x01D9, 128, Organisation::Sectored, {{{1, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // Am29F100T/5V
    {0x01DA, 1024, Organisation::Sectored, {{{15, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // Am29LV800BT/3V
    {0x01DF, 128, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x8000}, {1, 0x10000}}}, 128, Routine::Jedec},  // Am29F100B/5V
    {0x01E4, 2048, Organisation::Sectored, {{{31, 0x10000}, {8, 0x2000}}}, 128, Routine::Jedec},  // Am29SL160CT/1.8V
    {0x01E7, 2048, Organisation::Sectored, {{{8, 0x2000}, {31, 0x10000}}}, 128, Routine::Jedec},  // Am29SL160CB/1.8V
    {0x01EA, 1024, Organisation::Sectored, {{{15, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // Am29SL800CT/1.8V
    {0x01ED, 128, Organisation::Sectored, {{{7, 0x4000}, {2, 0x1000}, {1, 0x2000}}}, 128, Routine::Jedec},  // Am29LV001BT/3V
    {0x01F6, 4096, Organisation::Sectored, {{{63, 0x10000}, {8, 0x2000}}}, 128, Routine::Jedec},  // Am29LV320DT/3V
    {0x01F9, 4096, Organisation::Sectored, {{{8, 0x2000}, {63, 0x10000}}}, 128, Routine::Jedec},  // Am29LV320DB/3V
    {0xDA0B, 256, Organisation::Sectored, {{{1, 0x20000}, {1, 0x18000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // W49F002U/5V
    {0xDA31, 128, Organisation::Sectored, {{{32, 0x1000}}}, 128, Routine::Winbond},  // W39L010/3.3V
    {0xDA32, 256, Organisation::Sectored, {{{3, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // W49V002F(A)/3.3V (Firmware Hub)
    {0xDA34, 512, Organisation::Sectored, {{{128, 0x1000}}}, 128, Routine::LockedWinbond},  // W39V040FA/3.3V (Firmware Hub)
    {0xDA38, 64, Organisation::Sectored, {{{16, 0x1000}}}, 128, Routine::Winbond},  // W39L512/3.3V
    {0xDA3D, 512, Organisation::Sectored, {{{128, 0x1000}}}, 128, Routine::Winbond},  // W39V040A/3.3V (LPC)
    {0xDA45, 256, Organisation::PageWrite, {{}}, 128, Routine::PageWrite},  // W29C020(C)/022/5V
    {0xDA46, 512, Organisation::PageWrite, {{}}, 256, Routine::PageWrite},  // W29C040/043/5V
    {0xDA8C, 256, Organisation::WholeChip, {{}}, 128, Routine::JedecChip},  // W49F020/5V
    {0xDAA1, 128, Organisation::Sectored, {{{32, 0x1000}}}, 128, Routine::Winbond},  // W39F010/5V
    {0xDAB0, 256, Organisation::Sectored, {{{3, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // W49V002(A)/3.3V (LPC)
    {0xDAB5, 256, Organisation::Sectored, {{{64, 0x1000}}}, 128, Routine::Winbond},  // W39L020/3.3V
    {0xDAB6, 512, Organisation::Sectored, {{{128, 0x1000}}}, 128, Routine::Winbond},  // W39L040/3.3V
    {0xDAC1, 128, Organisation::PageWrite, {{}}, 128, Routine::PageWrite},  // W29x010/011/012/5V series
    {0xDAC8, 64, Organisation::PageWrite, {{}}, 128, Routine::PageWrite},  // W29x512/5V series
    {0xDAD6, 512, Organisation::Sectored, {{{8, 0x10000}}}, 128, Routine::Jedec},  // W39L040A/3.3V
    {0xBF01, 128, Organisation::PageWrite, {{}}, 128, Routine::PageWrite},  // 28EE010/011/5V
    {0xBF04, 512, Organisation::SectorWrite, {{}}, 256, Routine::Sst28},  // 28x040(A) series (5V/3V/2.7V)
    {0xBF07, 128, Organisation::PageWrite, {{}}, 128, Routine::PageWrite},  // 29EE010/5V
    {0xBF08, 128, Organisation::PageWrite, {{}}, 128, Routine::PageWrite},  // 29x010 series (3V/2.7V)
    {0xBF10, 256, Organisation::PageWrite, {{}}, 128, Routine::PageWrite},  // 29EE020/5V
    {0xBF12, 256, Organisation::PageWrite, {{}}, 128, Routine::PageWrite},  // 29x020 series (3V/2.7V)
    {0xBF13, 512, Organisation::SectorWrite, {{}}, 128, Routine::Sst29},  // 29SF040/5V
    {0xBF14, 512, Organisation::SectorWrite, {{}}, 128, Routine::Sst29},  // 29VF040/2.7V
    {0xBF1B, 384, Organisation::Sectored, {{{96, 0x1000}}}, 128, Routine::LockedJedec},  // 49LF003A/3.3V (Firmware Hub)
    {0xBF1C, 384, Organisation::Sectored, {{{96, 0x1000}}}, 128, Routine::Jedec},  // 49LF030(A)/3V (LPC)
    {0xBF20, 64, Organisation::SectorWrite, {{}}, 128, Routine::Sst29},  // 29SF512/5V
    {0xBF21, 64, Organisation::SectorWrite, {{}}, 128, Routine::Sst29},  // 29VF512/2.7V
    {0xBF22, 128, Organisation::SectorWrite, {{}}, 128, Routine::Sst29},  // 29SF010/5V
    {0xBF23, 128, Organisation::SectorWrite, {{}}, 128, Routine::Sst29},  // 29VF010/2.7V
    {0xBF24, 256, Organisation::SectorWrite, {{}}, 128, Routine::Sst29},  // 29SF020/5V
    {0xBF25, 256, Organisation::SectorWrite, {{}}, 128, Routine::Sst29},  // 29VF020/2.7V
    {0xBF3D, 64, Organisation::PageWrite, {{}}, 128, Routine::PageWrite},  // 29x512 series (3V/2.7V)
    {0xBF43, 256, Organisation::Sectored, {{{64, 0x1000}}}, 128, Routine::Jedec},  // 25LF020A/3V (SPI)
    {0xBF44, 512, Organisation::Sectored, {{{128, 0x1000}}}, 128, Routine::Jedec},  // 25LF040A/3V (SPI)
    {0xBF50, 512, Organisation::Sectored, {{{128, 0x1000}}}, 128, Routine::Jedec},  // 49LF040B/3V (LPC)
    {0xBF51, 512, Organisation::Sectored, {{{128, 0x1000}}}, 128, Routine::Jedec},  // 49LF040/3V (LPC)
    {0xBF52, 256, Organisation::Sectored, {{{64, 0x1000}}}, 128, Routine::Jedec},  // 49LF020A/3V (LPC)
    {0xBF57, 256, Organisation::Sectored, {{{64, 0x1000}}}, 128, Routine::LockedJedec},  // 49LF002(A)/3.3V (Firmware Hub)
    {0xBF58, 512, Organisation::Sectored, {{{128, 0x1000}}}, 128, Routine::Jedec},  // 49LF004/3.3V (Firmware Hub)
    {0xBF59, 1024, Organisation::Sectored, {{{256, 0x1000}}}, 128, Routine::Jedec},  // 49LF008/3.3V (Firmware Hub)
    {0xBF5A, 1024, Organisation::Sectored, {{{256, 0x1000}}}, 128, Routine::LockedJedec},  // 49LF008A/3.3V (Firmware Hub)
    {0xBF5B, 1024, Organisation::Sectored, {{{256, 0x1000}}}, 128, Routine::Jedec},  // 49LF080(A)/3V (LPC)
    {0xBF5D, 64, Organisation::PageWrite, {{}}, 128, Routine::PageWrite},  // 29EE512/5V
    {0xBF60, 512, Organisation::Sectored, {{{128, 0x1000}}}, 128, Routine::LockedJedec},  // 49LF004A/B/3.3V (Firmware Hub)
    {0xBF61, 256, Organisation::Sectored, {{{64, 0x1000}}}, 128, Routine::Jedec},  // 49LF020/3V (LPC)
    {0xBFB4, 64, Organisation::Sectored, {{{16, 0x1000}}}, 128, Routine::Jedec},  // 39SF512/5V
    {0xBFB5, 128, Organisation::Sectored, {{{32, 0x1000}}}, 128, Routine::Jedec},  // 39SF010(A)/5V
    {0xBFB6, 256, Organisation::Sectored, {{{64, 0x1000}}}, 128, Routine::Jedec},  // 39SF020(A)/5V
    {0xBFB7, 512, Organisation::Sectored, {{{128, 0x1000}}}, 128, Routine::Jedec},  // 39SF040/5V
    {0xBFD4, 64, Organisation::Sectored, {{{16, 0x1000}}}, 128, Routine::Jedec},  // 39xF512 series (3V/2.7V)
    {0xBFD5, 128, Organisation::Sectored, {{{32, 0x1000}}}, 128, Routine::Jedec},  // 39xF010 series (3V/2.7V)
    {0xBFD6, 256, Organisation::Sectored, {{{64, 0x1000}}}, 128, Routine::Jedec},  // 39xF020 series (3V/2.7V)
    {0xBFD7, 512, Organisation::Sectored, {{{128, 0x1000}}}, 128, Routine::Jedec},  // 39xF040 series (3V/2.7V)
    {0xBFD8, 1024, Organisation::Sectored, {{{256, 0x1000}}}, 128, Routine::Jedec},  // 39xF080 series (3V/2.7V)
    {0xBFD9, 2048, Organisation::Sectored, {{{512, 0x1000}}}, 128, Routine::Jedec},  // 39xF016 series (3V/2.7V)
    {0x1F03, 64, Organisation::WholeChip, {{}}, 128, Routine::AtmelChip},  // AT49x512 series (5V/3V/2.7V)
    {0x1F04, 128, Organisation::WholeChip, {{}}, 128, Routine::AtmelChip},  // AT49x001(A)(N)T series (5V/3V/2.7V)
    {0x1F05, 128, Organisation::WholeChip, {{}}, 128, Routine::AtmelChip},  // AT49x001(A)(N) series (5V/3V/2.7V)
    {0x1F07, 256, Organisation::WholeChip, {{}}, 128, Routine::AtmelChip},  // AT49x002(A)(N) series (5V/3V/2.7V)
    {0x1F08, 256, Organisation::WholeChip, {{}}, 128, Routine::AtmelChip},  // AT49x002(A)(N)T series (5V/3V/2.7V)
    {0x1F0B, 256, Organisation::WholeChip, {{}}, 128, Routine::AtmelChip},  // AT49x020 series (5V/3V/2.7V)
    {0x1F13, 512, Organisation::WholeChip, {{}}, 128, Routine::AtmelChip},  // AT49x040(A) series (5V/3V/2.7V)
    {0x1F17, 128, Organisation::WholeChip, {{}}, 128, Routine::AtmelChip},  // AT49x010 series (5V/3V/2.7V)
    {0x1F21, 1024, Organisation::Sectored, {{{1, 0xF8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Jedec},  // AT49x008AT series (5V/2.7V)
    {0x1F22, 1024, Organisation::WholeChip, {{}}, 128, Routine::AtmelChip},  // AT49x008(A) series (5V/2.7V)
    {0x1F23, 1024, Organisation::WholeChip, {{}}, 128, Routine::AtmelChip},  // AT49x080 series (5V/3V/2.7V)
    {0x1F27, 1024, Organisation::WholeChip, {{}}, 128, Routine::AtmelChip},  // AT49x080T series (5V/3V/2.7V)
    {0x1F35, 128, Organisation::PageWrite, {{}}, 128, Routine::AtmelPage},  // AT29xV010(A) series (3V/2.7V)
    {0x1F3D, 64, Organisation::PageWrite, {{}}, 128, Routine::AtmelPage},  // AT29LV512/3V
    {0x1F4A, 1024, Organisation::WholeChip, {{}}, 128, Routine::AtmelChip},  // AT49x8011T series (5V/3V/2.7V)
    {0x1F5D, 64, Organisation::PageWrite, {{}}, 128, Routine::AtmelPage},  // AT29C512/5V
    {0x1F82, 256, Organisation::WholeChip, {{}}, 128, Routine::AtmelChip},  // AT49x2048(A) series (5V/3V/2.7V)
    {0x1F92, 512, Organisation::WholeChip, {{}}, 128, Routine::AtmelChip},  // AT49x4096(A) series (5V/3V/2.7V)
    {0x1FA4, 512, Organisation::PageWrite, {{}}, 256, Routine::AtmelPage},  // AT29C040A/5V
    {0x1FBA, 256, Organisation::PageWrite, {{}}, 256, Routine::AtmelPage},  // AT29xV020 series (3V/2.7V)
    {0x1FBC, 32, Organisation::PageWrite, {{}}, 64, Routine::AtmelPage},  // AT29LV256/3V
    {0x1FC0, 2048, Organisation::Sectored, {{{8, 0x2000}, {31, 0x10000}}}, 128, Routine::Jedec},  // AT49x160/161(4) series (5V/3V)
    {0x1FC2, 2048, Organisation::Sectored, {{{31, 0x10000}, {8, 0x2000}}}, 128, Routine::Jedec},  // AT49x160/161(4)T series (5V/3V)
    {0x1FC4, 512, Organisation::PageWrite, {{}}, 256, Routine::AtmelPage},  // AT29xV040A series (3V/2.7V)
    {0x1FC8, 4096, Organisation::Sectored, {{{8, 0x2000}, {63, 0x10000}}}, 128, Routine::Jedec},  // AT49BV320/321/3V
    {0x1FC9, 4096, Organisation::Sectored, {{{63, 0x10000}, {8, 0x2000}}}, 128, Routine::Jedec},  // AT49BV320T/321T/3V
    {0x1FCB, 1024, Organisation::WholeChip, {{}}, 128, Routine::AtmelChip},  // AT49x8011 series (5V/3V/2.7V)
    {0x1FD5, 128, Organisation::PageWrite, {{}}, 128, Routine::AtmelPage},  // AT29C010(A)/5V
    {0x1FDA, 256, Organisation::PageWrite, {{}}, 256, Routine::AtmelPage},  // AT29C020(A)/5V
    {0x1FDC, 32, Organisation::PageWrite, {{}}, 64, Routine::AtmelPage},  // AT29C256/5V or AT29C257/5V
    {0x1FE1, 1024, Organisation::Sectored, {{{16, 0x10000}}}, 128, Routine::LockedIntel},  // AT49LW080/3.3V (Firmware Hub)
    {0x1FE9, 256, Organisation::Sectored, {{{3, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::LockedIntel21},  // AT49LH002/3.3V (LPC/FWH)
    {0x1FED, 512, Organisation::Sectored, {{{2, 0x2000}, {1, 0x4000}, {1, 0x8000}, {7, 0x10000}}}, 128, Routine::LockedIntel21},  // AT49LH00B4/3.3V (LPC/FWH)
    {0x1FEE, 512, Organisation::Sectored, {{{7, 0x10000}, {1, 0x4000}, {2, 0x2000}, {1, 0x8000}}}, 128, Routine::LockedIntel21},  // AT49LH004/3.3V (LPC/FWH)
    {0x8914, 4096, Organisation::Sectored, {{{32, 0x20000}}}, 128, Routine::Intel},  // 28F320J5/5V
    {0x8915, 8192, Organisation::Sectored, {{{64, 0x20000}}}, 128, Routine::Intel},  // 28F640J5/5V
    {0x8916, 4096, Organisation::Sectored, {{{32, 0x20000}}}, 128, Routine::Intel},  // 28F320J3A/3V
    {0x8917, 8192, Organisation::Sectored, {{{64, 0x20000}}}, 128, Routine::Intel},  // 28F640J3A/3V
    {0x8918, 16384, Organisation::Sectored, {{{128, 0x20000}}}, 128, Routine::Intel},  // 28F128J3A/3V
    {0x8978, 512, Organisation::Sectored, {{{3, 0x20000}, {1, 0x18000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Intel},  // 28F004-T series (12V/5V)
    {0x8979, 512, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x18000}, {3, 0x20000}}}, 128, Routine::Intel},  // 28F004-B series (12V/5V)
    {0x897C, 256, Organisation::Sectored, {{{1, 0x20000}, {1, 0x18000}, {2, 0x2000}, {1, 0x4000}}}, 128, Routine::Intel},  // 28F002-T series (12V/5V)
    {0x897D, 256, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x18000}, {1, 0x20000}}}, 128, Routine::Intel},  // 28F002-B series (12V/5V)
    {0x8994, 128, Organisation::Sectored, {{{1, 0x1C000}, {2, 0x1000}, {1, 0x2000}}}, 128, Routine::Intel},  // 28F001BX/BN-T/12V
    {0x8995, 128, Organisation::Sectored, {{{1, 0x2000}, {2, 0x1000}, {1, 0x1C000}}}, 128, Routine::Intel},  // 28F001BX/BN-B/12V
    {0x8998, 1024, Organisation::Sectored, {{{7, 0x20000}, {1, 0x18000}, {2, 0x2000}, {1, 0x4000}}}, 256, Routine::Intel},  // 28F008-T series (5V/3V/2.7V)
    {0x8999, 1024, Organisation::Sectored, {{{1, 0x4000}, {2, 0x2000}, {1, 0x18000}, {7, 0x20000}}}, 256, Routine::Intel},  // 28F008-B series (5V/3V/2.7V)
    {0x89A0, 2048, Organisation::Sectored, {{{32, 0x10000}}}, 128, Routine::Intel},  // 28F016S5/SA (5V/3.3V)
    {0x89A2, 1024, Organisation::Sectored, {{{16, 0x10000}}}, 128, Routine::Intel},  // 28F008SA/12V
    {0x89A6, 1024, Organisation::Sectored, {{{16, 0x10000}}}, 128, Routine::Intel},  // 28F008Sx series (5V/3.3V/2.7V)
    {0x89A7, 512, Organisation::Sectored, {{{8, 0x10000}}}, 128, Routine::Intel},  // 28F004Sx series (5V/3.3V/2.7V)
    {0x89AA, 2048, Organisation::Sectored, {{{32, 0x10000}}}, 128, Routine::Intel},  // 28F016Sx series (5V/3.3V/2.7V)
    {0x89AC, 1024, Organisation::Sectored, {{{16, 0x10000}}}, 128, Routine::LockedIntel},  // 82802AC/3.3V (Firmware Hub)
    {0x89AD, 512, Organisation::Sectored, {{{8, 0x10000}}}, 128, Routine::LockedIntel},  // 82802AB/3.3V (Firmware Hub)
    {0x89B4, 128, Organisation::WholeChipZeroFirst, {{}}, 128, Routine::Pulse12V},  // 28F010/12V
    {0x89B8, 64, Organisation::WholeChipZeroFirst, {{}}, 128, Routine::Pulse12V},  // 28F512/12V
    {0x89B9, 32, Organisation::WholeChipZeroFirst, {{}}, 128, Routine::Pulse12V},  // 28F256(A)/12V
    {0x89BD, 256, Organisation::WholeChipZeroFirst, {{}}, 128, Routine::Pulse12V},  // 28F020/12V
    {0x89D0, 2048, Organisation::Sectored, {{{31, 0x10000}, {8, 0x2000}}}, 128, Routine::Intel},  // 28F016B3-T/3V
    {0x89D1, 2048, Organisation::Sectored, {{{8, 0x2000}, {31, 0x10000}}}, 128, Routine::Intel},  // 28F016B3-B/3V
    {0x89D2, 1024, Organisation::Sectored, {{{15, 0x10000}, {8, 0x2000}}}, 128, Routine::Intel},  // 28F008B3-T/3V
    {0x89D3, 1024, Organisation::Sectored, {{{8, 0x2000}, {15, 0x10000}}}, 128, Routine::Intel},  // 28F008B3-B/3V
    {0x89D4, 512, Organisation::Sectored, {{{7, 0x10000}, {8, 0x2000}}}, 128, Routine::Intel},  // 28F004B3-T/3V
    {0x89D5, 512, Organisation::Sectored, {{{8, 0x2000}, {7, 0x10000}}}, 128, Routine::Intel},  // 28F004B3-B/3V
};

constexpr uint8_t kSst = 0xBF;
constexpr uint8_t kWinbond = 0xDA;
constexpr uint8_t kAtmel = 0x1F;
constexpr uint8_t kPmc = 0x9D;

uint8_t Maker(uint16_t id) { return uint8_t(id >> 8); }

uint32_t LargestUnit(const UnitMap& units) {
    uint32_t largest = 0;
    for (size_t i = 0; i < units.Count(); ++i) largest = std::max(largest, units.At(i).size);
    return largest;
}

bool IsSstLpcHub(uint16_t id) {
    switch (id) {
        case 0xBF1B: case 0xBF1C: case 0xBF50: case 0xBF51: case 0xBF52: case 0xBF57:
        case 0xBF58: case 0xBF59: case 0xBF5A: case 0xBF5B: case 0xBF60: case 0xBF61:
            return true;
        default:
            return false;
    }
}

JedecFlashConfig JedecConfigFor(const CatalogueRow& row, const UnitMap& units) {
    JedecFlashConfig c;
    const uint8_t maker = Maker(row.jedec_id);
    const uint32_t size = uint32_t(row.size_kb) * 1024;
    // 8-bit parts decode A0-A14 in command cycles; the larger AMD-style
    // parts look only at A0-A10.
    const bool narrow_decode = maker == kSst || maker == kWinbond || maker == kAtmel || maker == kPmc;
    c.command_mask = narrow_decode || size < 0x80000 ? 0x7FFF : 0x7FF;
    c.six_cycle_id = maker == kSst || maker == kWinbond;
    const uint32_t largest = LargestUnit(units);
    c.sector_erase_us = largest <= 0x1000 ? 25'000 : largest <= 0x10000 ? 100'000 : 200'000;
    c.chip_erase_us = maker == kSst || maker == kWinbond || maker == kPmc ? 100'000 : 2'000'000;
    if (maker == kAtmel) c.program_us = 30;
    if (maker == kWinbond) c.program_us = 35;
    if (IsSstLpcHub(row.jedec_id)) {
        c.block_erase_command = 0x50;
        c.chip_erase = false;  // only in the parallel programming mode
    }
    return c;
}

std::vector<LockPlaneSetup> LockPlanesFor(const CatalogueRow& row, const UnitMap& erase_units) {
    const uint32_t size = uint32_t(row.size_kb) * 1024;
    const UnitMap blocks64 = UnitMap::Uniform(size, 0x10000);
    switch (row.jedec_id) {
        case 0x2029: case 0x2031:  // M50FW002, M50LPW002: a register per erase block
            return {LockPlaneSetup{erase_units, 0x07}};
        case 0x2080: {  // M50FLW080A: 4 KB sector registers in blocks 0, 14 and 15
            const BlockGroup g[] = {{16, 0x1000}, {13, 0x10000}, {32, 0x1000}};
            return {LockPlaneSetup{UnitMap(g), 0x07}};
        }
        case 0x2081: {  // M50FLW080B: in blocks 0, 1 and 15
            const BlockGroup g[] = {{32, 0x1000}, {13, 0x10000}, {16, 0x1000}};
            return {LockPlaneSetup{UnitMap(g), 0x07}};
        }
        case 0xBF57: case 0x9D6D: {  // 256 KB hubs: the top-boot register layout
            const BlockGroup g[] = {{3, 0x10000}, {1, 0x8000}, {2, 0x2000}, {1, 0x4000}};
            return {LockPlaneSetup{UnitMap(g), 0x03}};
        }
        case 0x1FE1:  // AT49LW080
            return {LockPlaneSetup{blocks64, 0x03}};
        case 0x1FE9: case 0x1FED:  // AT49LH002, AT49LH00B4: two planes per erase block
            return {LockPlaneSetup{erase_units, 0x03}, LockPlaneSetup{erase_units, 0x03}};
        case 0x1FEE:  // AT49LH004: 64 KB blocks above, erase blocks in the lower plane
            return {LockPlaneSetup{blocks64, 0x03}, LockPlaneSetup{erase_units, 0x03}};
        default:
            break;
    }
    const uint8_t maker = Maker(row.jedec_id);
    const uint8_t bits = maker == kSst || maker == kPmc ? 0x03 : 0x07;
    return {LockPlaneSetup{blocks64, bits}};
}

}  // namespace

std::span<const CatalogueRow> ChipCatalogue() { return kRows; }

const CatalogueRow* FindCatalogueRow(uint16_t jedec_id) {
    for (const CatalogueRow& row : kRows) {
        if (row.jedec_id == jedec_id) return &row;
    }
    return nullptr;
}

UnitMap EraseUnitsOf(const CatalogueRow& row) {
    const uint32_t size = uint32_t(row.size_kb) * 1024;
    switch (row.organisation) {
        case Org::Sectored: {
            size_t used = 0;
            uint32_t total = 0;
            while (used < row.layout.size() && row.layout[used].count != 0) {
                total += row.layout[used].count * row.layout[used].size;
                ++used;
            }
            // A layout that does not cover the chip (the serial parts) is
            // taken as uniform 4 KB sectors.
            if (total != size) return UnitMap::Uniform(size, 0x1000);
            return UnitMap(std::span<const BlockGroup>(row.layout.data(), used));
        }
        case Org::PageWrite:
        case Org::SectorWrite: return UnitMap::Uniform(size, row.chunk);
        case Org::WholeChip:
        case Org::WholeChipZeroFirst: return UnitMap::Uniform(size, size);
    }
    return UnitMap::Uniform(size, size);
}

BootBlock BootBlockOf(const CatalogueRow& row, const UnitMap& erase_units) {
    const uint32_t size = uint32_t(row.size_kb) * 1024;
    if (row.organisation != Org::Sectored || erase_units.Count() < 2) {
        // Page, sector-write and bulk-erase parts lock a 16 KB boot block
        // at the top, the end that holds the reset vector.
        const uint32_t boot = std::min<uint32_t>(size, 0x4000);
        return {size - boot, boot};
    }
    // A part with its small blocks at offset 0 is a bottom-boot part; every
    // other one boots from the block at the top.
    const Unit first = erase_units.At(0);
    const Unit last = erase_units.At(erase_units.Count() - 1);
    if (first.size < last.size) return {first.start, first.size};
    return {last.start, last.size};
}

std::unique_ptr<FlashModel> MakeFlashModel(uint16_t jedec_id, std::vector<uint8_t> contents,
                                           const FlashFaults& faults, dos_runtime::VirtualClock& clock) {
    const CatalogueRow* row = FindCatalogueRow(jedec_id);
    if (row == nullptr) return nullptr;
    FlashChipSetup setup;
    setup.jedec_id = jedec_id;
    setup.size = uint32_t(row->size_kb) * 1024;
    setup.erase_units = EraseUnitsOf(*row);
    setup.boot_block = BootBlockOf(*row, setup.erase_units);
    setup.faults = faults;
    contents.resize(setup.size, 0xFF);
    const uint8_t maker = Maker(jedec_id);

    switch (row->routine) {
        case Routine::Jedec:
        case Routine::JedecChip:
        case Routine::LockedJedec:
        case Routine::Winbond:
        case Routine::LockedWinbond:
        case Routine::Sst29:
        case Routine::AtmelChip: {
            JedecFlashConfig c = JedecConfigFor(*row, setup.erase_units);
            const Routine r = row->routine;
            if (r == Routine::JedecChip || r == Routine::AtmelChip) {
                c.sector_erase_command = 0;
                c.chip_erase_us = r == Routine::JedecChip && maker == kWinbond ? 100'000 : 1'000'000;
            }
            if (r == Routine::Winbond || r == Routine::LockedWinbond) {
                // The small unit is the page erased by 50h; 30h erases its 64 KB sector.
                c.sector_erase_command = 0x50;
                c.block_erase_command = 0x30;
                c.block_erase_us = 25'000;
            }
            if (r == Routine::LockedJedec || r == Routine::LockedWinbond) {
                setup.lock_planes = LockPlanesFor(*row, setup.erase_units);
                c.chip_erase = false;  // hubs erase the whole chip only in programmer mode
            }
            if (r == Routine::Sst29) {
                c.sector_erase_command = 0x20;
                c.sector_erase_us = 18'000;
                c.alt_program_command = 0x10;
            }
            return std::make_unique<JedecFlash>(setup, c, std::move(contents), clock);
        }
        case Routine::Intel:
        case Routine::Sharp:
        case Routine::LockedIntel:
        case Routine::LockedIntel21: {
            IntelFlashConfig c;
            if (row->routine == Routine::Sharp) c.sharp_locks = true;
            if (row->routine == Routine::LockedIntel || row->routine == Routine::LockedIntel21) {
                setup.lock_planes = LockPlanesFor(*row, setup.erase_units);
            }
            if (row->routine == Routine::LockedIntel21) c.alt_erase_setup = 0x21;
            return std::make_unique<IntelFlash>(setup, c, std::move(contents), clock);
        }
        case Routine::Pulse12V:
        case Routine::Embedded12V: {
            TwelveVoltFlashConfig c;
            c.embedded = row->routine == Routine::Embedded12V;
            return std::make_unique<TwelveVoltFlash>(setup, c, std::move(contents), clock);
        }
        case Routine::PageWrite:
        case Routine::AtmelPage: {
            JedecPageFlashConfig c;
            c.page_size = row->chunk;
            if (row->routine == Routine::AtmelPage) {
                c.six_cycle_id = false;
                c.write_cycle_us = 7'000;
            }
            return std::make_unique<JedecPageFlash>(setup, c, std::move(contents), clock);
        }
        case Routine::Macronix12V: {
            SingleCycleFlashConfig c;
            c.program_setup = 0x40;
            c.program_us = 20;
            c.erase_us = 400'000;
            return std::make_unique<SingleCycleFlash>(setup, c, std::move(contents), clock);
        }
        case Routine::Sst28: {
            SingleCycleFlashConfig c;
            c.program_setup = 0x10;
            c.chip_erase = true;
            c.protect_reads = true;
            c.program_us = 20;
            c.erase_us = 2'000;
            c.chip_erase_us = 20'000;
            return std::make_unique<SingleCycleFlash>(setup, c, std::move(contents), clock);
        }
        case Routine::MacronixSector:
        case Routine::MacronixChip: {
            MacronixPageFlashConfig c;
            c.page_size = row->chunk;
            return std::make_unique<MacronixPageFlash>(setup, c, std::move(contents), clock);
        }
    }
    return nullptr;
}

}  // namespace romsmith::machine

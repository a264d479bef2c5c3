// The simulated module's memory transfers with their faults, its self test
// and "ОК отключен" checks under each cable set.
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/call.h"
#include "drivers/kivodrv.h"
#include "drivers/nestdrv.h"
#include "stand_fixture.h"

namespace {

// Both the carrier session and the module session are opened on this resource. The module sits at
// position 2, which is the position passed to kivodrv_connect and the one module() and memory()
// look up.
constexpr const char* kModuleCarrier = "VXI0::1::INSTR";
// Equal to 2^32 − 1024, so a 1024-word transfer starting here ends exactly on 0xFFFFFFFF, and a
// 1025-word one runs past the 32-bit address range.
constexpr ViUInt32 kTopK = 4294966272u;  // the last 1 K words of the range

// Fixture whose helpers build the stand and open the sessions. They also reach past the driver
// into the installed stand through st(), so a test can compare what a call returned with what the
// simulated module holds.
class Module : public StandTest {
 protected:
  // The default stand, changed by `edit`, and a connected module session.
  ViSession open(void (*edit)(sim::Module&) = nullptr) {
    // `edit` runs on the local copy before install() takes it, so faults such as stuck bits or
    // aliases are already in place when the first driver call arrives.
    sim::Stand s = sim::defaultStand();
    if (edit) edit(module(s));
    install(std::move(s));
    // EXPECT is used rather than ASSERT because gtest's ASSERT macros only work in functions
    // returning void. The carrier session must exist before kivodrv_connect binds the module
    // session to it.
    ViSession cs = VI_NULL, ms = VI_NULL;
    EXPECT_EQ(nestdrv_init(kModuleCarrier, 1, 1, &cs), VI_SUCCESS);
    EXPECT_EQ(kivodrv_init(kModuleCarrier, 1, 1, &ms), VI_SUCCESS);
    EXPECT_EQ(kivodrv_connect(ms, cs, 2, 1, 1), VI_SUCCESS);
    return ms;
  }
  // Resource 0, position 2: the same place open() connects to, so edits and later checks touch the
  // module the session talks to.
  static sim::Module& module(sim::Stand& s) {
    return s.resources[0].position(2).module;
  }
  // Gives the cell store itself, without the read path, so a stuck bit that distorts a read still
  // shows the written word here.
  static sim::WordMemory& memory(int channel) {
    return st().memory(0, 2, channel);
  }
  // The buffer starts filled with 0x1234 so that words the driver leaves untouched stand out
  // against the expected values.
  static std::vector<ViUInt16> read(ViSession s, ViInt16 channel,
                                    ViUInt32 address, ViUInt32 count) {
    std::vector<ViUInt16> w(count, 0x1234);
    EXPECT_EQ(kivodrv_readCode(s, channel, address, count, w.data()),
              VI_SUCCESS);
    return w;
  }
};

// Values wrap at 65536 because the elements are ViUInt16. For example, counting(0x20001, 0) ends
// on 0 at index 0x20000, which the alias test relies on.
std::vector<ViUInt16> counting(std::size_t n, ViUInt16 from) {
  std::vector<ViUInt16> w(n);
  std::iota(w.begin(), w.end(), from);
  return w;
}

TEST_F(Module, MemoryKeepsEachChannelApart) {
  const ViSession s = open();
  // Across a page boundary, so the transfer spans two pages.
  const ViUInt32 at = sim::WordMemory::kPageWords - 100;
  // The start is 100 words before a page boundary, so a 300-word transfer puts 100 words in one
  // page and 200 in the next. Each channel gets its own run of values, so any crossing between
  // them would show.
  const auto one = counting(300, 1), two = counting(300, 5000);
  ASSERT_EQ(kivodrv_writeCode(s, 1, at, 300, one.data()), VI_SUCCESS);
  ASSERT_EQ(kivodrv_writeCode(s, 2, at, 300, two.data()), VI_SUCCESS);
  EXPECT_EQ(read(s, 1, at, 300), one);
  EXPECT_EQ(read(s, 2, at, 300), two);
  // Words around the written ones were never written.
  const auto around = read(s, 1, at - 2, 304);
  // Because the read starts two words early, around[0] and around[1] precede the transfer,
  // around[2] is its first word (value 1), and around[302] and around[303] follow its last.
  EXPECT_EQ(around.front(), sim::kUnwrittenWord);
  EXPECT_EQ(around.back(), sim::kUnwrittenWord);
  EXPECT_EQ(around[2], 1);
  // Only channel 1's own two pages count here; channel 2's writes live in its own memory.
  EXPECT_EQ(memory(1).pages(), 2u);
  // A zero count moves nothing and needs no buffer.
  EXPECT_EQ(kivodrv_writeCode(s, 1, 0, 0, nullptr), VI_SUCCESS);
  // The zero-count call is logged like the two real writes, giving three entries.
  EXPECT_EQ(st().log("kivodrv_writeCode").size(), 3u);
}

TEST_F(Module, MemoryReachesTheTopOfTheRangeSparsely) {
  const ViSession s = open();
  const auto w = counting(1024, 7);
  ASSERT_EQ(kivodrv_writeCode(s, 1, kTopK, 1024, w.data()), VI_SUCCESS);
  EXPECT_EQ(read(s, 1, kTopK, 1024), w);
  EXPECT_EQ(read(s, 1, 0, 4), std::vector<ViUInt16>(4, sim::kUnwrittenWord));
  // Channel 1 has a single page, so writing at the top of the range allocated nothing below it,
  // and address 0 still reads as unwritten.
  EXPECT_EQ(memory(1).pages(), 1u);
  // The last of the 1024 words holds 7 + 1023 = 1030.
  EXPECT_EQ(memory(1).word(0xFFFFFFFFu), 7 + 1023);
  // A range past the last word is refused whole.
  EXPECT_EQ(kivodrv_writeCode(s, 1, kTopK, 1025, w.data()),
            VI_ERROR_PARAMETER4);
  std::vector<ViUInt16> out(2, 0x1234);
  // Two words from 0xFFFFFFFF also pass the end. out[0] still holding 0x1234 shows nothing was
  // copied before the refusal.
  EXPECT_EQ(kivodrv_readCode(s, 1, 0xFFFFFFFFu, 2, out.data()),
            VI_ERROR_PARAMETER4);
  EXPECT_EQ(out[0], 0x1234);
}

TEST_F(Module, TransfersRefuseBadArguments) {
  const ViSession s = open();
  ViUInt16 w[4] = {1, 2, 3, 4};
  ViSession unbound = VI_NULL;
  // A module session that was initialised but never connected to a carrier, used for the
  // NOT_CONNECTED case.
  ASSERT_EQ(kivodrv_init(kModuleCarrier, 1, 1, &unbound), VI_SUCCESS);
  struct Case {
    ViSession session;
    ViInt16 channel;
    ViUInt16* words;
    ViStatus expected;
  };
  // Channels 0, 3 and -1 fall outside 1 and 2, and 12345 was never handed out as a session. Each
  // case is tried both as a write and as a read with the same arguments.
  const Case cases[] = {
      {s, 0, w, VI_ERROR_PARAMETER2},       {s, 3, w, VI_ERROR_PARAMETER2},
      {s, -1, w, VI_ERROR_PARAMETER2},      {s, 1, nullptr, VI_ERROR_PARAMETER5},
      {12345, 1, w, VI_ERROR_INV_OBJECT},   {unbound, 1, w, DRV_ERROR_NOT_CONNECTED},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kivodrv_writeCode(c.session, c.channel, 0, 4, c.words), c.expected)
        << c.channel;
    EXPECT_EQ(kivodrv_readCode(c.session, c.channel, 0, 4, c.words), c.expected)
        << c.channel;
  }
  // No page was allocated in either channel, so none of the refused writes reached memory.
  EXPECT_EQ(memory(1).pages() + memory(2).pages(), 0u);
  // The refused reads did not overwrite the buffer either.
  EXPECT_EQ(w[0], 1);
}

TEST_F(Module, StuckBitsReadStuckOnTheirChannelOnly) {
  const ViSession s = open([](sim::Module& m) {
    // As the readings below show, the first entry holds bit 3 of word 0x802 of channel 1 at 0, and
    // the second holds bit 0 of word 0x803 at 1.
    m.stuckBits = {{1, 0x802, 3, false}, {1, 0x803, 0, true}};
  });
  const std::vector<ViUInt16> ones(8, 0xFFFF), zeros(8, 0);
  kivodrv_writeCode(s, 1, 0x800, 8, ones.data());
  auto got = read(s, 1, 0x800, 8);
  // 0xFFFF with bit 3 forced to 0 is 0xFFF7.
  EXPECT_EQ(got[2], 0xFFF7);
  EXPECT_EQ(got[3], 0xFFFF);  // a bit stuck at 1 shows only under a 0
  kivodrv_writeCode(s, 1, 0x800, 8, zeros.data());
  got = read(s, 1, 0x800, 8);
  // Under all zeros the bit stuck at 0 is invisible, while the bit stuck at 1 gives 0x0001.
  EXPECT_EQ(got[2], 0x0000);
  EXPECT_EQ(got[3], 0x0001);
  // A read that starts at the faulty word, and one of the other channel.
  EXPECT_EQ(read(s, 1, 0x803, 1)[0], 0x0001);
  kivodrv_writeCode(s, 2, 0x800, 8, ones.data());
  // Channel 2 reads back exactly what it was given. Meanwhile, channel 1's cell at 0x803 holds the
  // written 0, because the fault is applied only as words are read out.
  EXPECT_EQ(read(s, 2, 0x800, 8), ones);
  // The cell itself holds what was written.
  EXPECT_EQ(memory(1).word(0x803), 0);
}

TEST_F(Module, AliasedAddressesShareACell) {
  const ViSession s = open(
      [](sim::Module& m) { m.aliases = {{1, 0x10, 0x20000}}; });
  const ViUInt16 a = 0xAAAA, b = 0xBBBB;
  kivodrv_writeCode(s, 1, 0x10, 1, &a);
  EXPECT_EQ(read(s, 1, 0x20000, 1)[0], 0xAAAA);
  kivodrv_writeCode(s, 1, 0x20000, 1, &b);
  EXPECT_EQ(read(s, 1, 0x10, 1)[0], 0xBBBB);
  // One transfer over both: the word written last is in both.
  const auto w = counting(0x20001, 0);
  // Words 0 to 0x20000 go out in address order, each holding its address mod 65536. Address
  // 0x20000 comes last with value 0, and through the alias it overwrites the 0x10 written earlier
  // in the same transfer.
  kivodrv_writeCode(s, 1, 0, ViUInt32(w.size()), w.data());
  EXPECT_EQ(read(s, 1, 0x10, 1)[0], ViUInt16(0x20000));
  EXPECT_EQ(read(s, 1, 0x20000, 1)[0], ViUInt16(0x20000));
  // The neighbour of the aliased address keeps its own value.
  EXPECT_EQ(read(s, 1, 0x11, 1)[0], 0x11);
  // Channel 2 has no alias.
  kivodrv_writeCode(s, 2, 0x10, 1, &a);
  EXPECT_EQ(read(s, 2, 0x20000, 1)[0], sim::kUnwrittenWord);
}

TEST_F(Module, InjectedTransferFaultHasNoEffect) {
  const ViSession s = open();
  // The count picks which call fails: here the second write and the first read.
  st().failOn("kivodrv_writeCode", 2, VI_ERROR_IO);
  st().failOn("kivodrv_readCode", 1, VI_ERROR_TMO);
  const ViUInt16 one = 1, two = 2;
  EXPECT_EQ(kivodrv_writeCode(s, 1, 0, 1, &one), VI_SUCCESS);
  EXPECT_EQ(kivodrv_writeCode(s, 1, 0, 1, &two), VI_ERROR_IO);
  ViUInt16 got = 0x1234;
  // A failed read leaves the caller's word as it was.
  EXPECT_EQ(kivodrv_readCode(s, 1, 0, 1, &got), VI_ERROR_TMO);
  EXPECT_EQ(got, 0x1234);
  // The failed second write left the cell holding the first write's 1.
  EXPECT_EQ(read(s, 1, 0, 1)[0], 1);
  // The log records the injected status in sequence with the real one.
  EXPECT_EQ(statuses("kivodrv_writeCode"),
            (std::vector<ViStatus>{VI_SUCCESS, VI_ERROR_IO}));
}

// ---- checks ---------------------------------------------------------------

using CheckFn = ViStatus (*)(ViSession, ViPInt16, ViChar[]);
// One entry per check: the logged operation name, the driver function, the cable set under which
// it passes, and the status it returns on failure.
struct Check {
  const char* operation;
  CheckFn fn;
  int passesWith;  // the cable set it needs
  ViStatus failure;
};
// The self test passes with no cables (set 0), and each ОК-off check passes only with the cable
// set of its own number.
const Check kChecks[] = {
    {"kivodrv_self_test", kivodrv_self_test, 0, DRV_ERROR_SELF_TEST_FAILED},
    {"kivodrv_testOK_off1", kivodrv_testOK_off1, 1, DRV_ERROR_OK_OFF1_FAILED},
    {"kivodrv_testOK_off2", kivodrv_testOK_off2, 2, DRV_ERROR_OK_OFF2_FAILED},
    {"kivodrv_testOK_off3", kivodrv_testOK_off3, 3, DRV_ERROR_OK_OFF3_FAILED},
};

TEST_F(Module, EachCheckPassesWithItsCableSetOnly) {
  const ViSession s = open();
  // Steps through wiring sets 0 to kWiringSets and calls every check under each. The four calls of
  // off2 counted at the end show the loop runs four times.
  for (int wiring = 0; wiring <= sim::kWiringSets; ++wiring) {
    sim::plugWiring(wiring);
    for (const Check& c : kChecks) {
      SCOPED_TRACE(std::string(c.operation) + " wiring " +
                   std::to_string(wiring));
      // Both outputs start with values no check produces, so a check that leaves them alone fails
      // the comparisons.
      ViInt16 result = 7;
      char text[KIVODRV_TEXT_SIZE] = "old";
      const ViStatus status = c.fn(s, &result, text);
      const bool pass = wiring == c.passesWith;
      EXPECT_EQ(status, pass ? VI_SUCCESS : c.failure);
      // The result is 0 on a pass and 1 on a failure.
      EXPECT_EQ(result, pass ? 0 : 1);
      const std::string report = text;
      // The report is matched on a single word, "норма" on a pass and "ключ" on a failure, not on
      // its full text.
      EXPECT_NE(report.find(pass ? "норма" : "ключ"), std::string::npos)
          << report;
    }
  }
  EXPECT_EQ(st().calls("kivodrv_testOK_off2"), 4u);
}

TEST_F(Module, OkOffReportNamesWhatIsNotConnected) {
  const ViSession s = open();
  ViInt16 result;
  char text[KIVODRV_TEXT_SIZE];
  sim::plugWiring(3);  // shares КАЛИБР-S with the set of check 1
  kivodrv_testOK_off1(s, &result, text);
  EXPECT_STREQ(text, "Тест \"ОК отключен 1\": не подключены КН1-1, КН2-2");
  // With set 0 no cables are plugged, so off2 lists both of its cables and the self test passes.
  sim::plugWiring(0);
  kivodrv_testOK_off2(s, &result, text);
  EXPECT_STREQ(text,
               "Тест \"ОК отключен 2\": не подключены КАЛИБР-СВ, ОЧ ВЫХ-ОЧ ВХ.");
  kivodrv_self_test(s, &result, text);
  EXPECT_STREQ(text, "Самоконтроль: норма");
  // With set 2 plugged, the self test fails and asks for cables to be removed.
  sim::plugWiring(2);
  kivodrv_self_test(s, &result, text);
  EXPECT_STREQ(text, "Самоконтроль: отключите кабели от входов");
  // An out-of-range set throws and leaves the wiring as it was.
  EXPECT_THROW(sim::plugWiring(4), std::out_of_range);
  EXPECT_EQ(module(st()).wiring, 2);
}

TEST_F(Module, PlugWiringActsOnEveryModule) {
  sim::Stand s = sim::defaultStand();
  s.resources[0].putModule(4);
  // Adds a second carrier with two more modules, one of them put with an extra argument.
  s.addCarrier("VXI0::2::INSTR").putModule(1).putModule(3, 0x12);
  install(std::move(s));
  // plugWiring is not tied to a session: it reaches modules on every carrier, except the one the
  // trailing comment marks.
  sim::plugWiring(1);
  EXPECT_EQ(st().resources[0].position(2).module.wiring, 1);
  EXPECT_EQ(st().resources[0].position(4).module.wiring, 1);
  EXPECT_EQ(st().resources[1].position(1).module.wiring, 1);
  EXPECT_EQ(st().resources[1].position(3).module.wiring, 0);  // no КИВО
}

TEST_F(Module, SelfTestGivesTheModulesOwnFailure) {
  const ViSession s = open([](sim::Module& m) {
    // The module's own status and report replace the driver's verdict.
    m.selfTestStatus = DRV_ERROR_SELF_TEST_FAILED;
    m.selfTestReport = "Ошибка канала 1";
  });
  ViInt16 result;
  char text[KIVODRV_TEXT_SIZE];
  EXPECT_EQ(kivodrv_self_test(s, &result, text), DRV_ERROR_SELF_TEST_FAILED);
  EXPECT_STREQ(text, "Ошибка канала 1");
  EXPECT_EQ(result, 1);
  // When the module's report is empty, the driver writes its own text for the failure.
  module(st()).selfTestReport.clear();
  kivodrv_self_test(s, &result, text);
  EXPECT_STREQ(text, "Самоконтроль: неисправность модуля");
  // A warning passes, with the module's report.
  module(st()).selfTestStatus = VI_INSTR_WARNING_OFFSET + 1;
  module(st()).selfTestReport = "Самоконтроль: норма, температура высока";
  // A warning status counts as a pass: the result is 0, the status comes back unchanged and the
  // module's report is passed through.
  EXPECT_EQ(kivodrv_self_test(s, &result, text), VI_INSTR_WARNING_OFFSET + 1);
  EXPECT_EQ(result, 0);
  EXPECT_STREQ(text, "Самоконтроль: норма, температура высока");
}

TEST_F(Module, CheckReportsStayInTheCallersBuffer) {
  const ViSession s = open([](sim::Module& m) {
    m.selfTestStatus = DRV_ERROR_SELF_TEST_FAILED;
    m.selfTestReport = "x";
    // 'x' plus 200 two-byte characters makes a 401-byte report, more than the buffer takes.
    for (int i = 0; i < 200; ++i) m.selfTestReport += "ж";  // two bytes each
  });
  // The 16 spare bytes filled with '#' reveal any write past KIVODRV_TEXT_SIZE.
  char buf[KIVODRV_TEXT_SIZE + 16];
  std::memset(buf, '#', sizeof buf);
  ViInt16 result;
  kivodrv_self_test(s, &result, buf);
  const std::size_t n = strnlen(buf, sizeof buf);
  EXPECT_LT(n, std::size_t(KIVODRV_TEXT_SIZE));
  // The cut keeps 1 + 127 × 2 = 255 bytes and ends on a whole character instead of splitting the
  // 128th.
  EXPECT_EQ(n, 255u);  // 'x' and 127 whole characters
  EXPECT_EQ(buf[KIVODRV_TEXT_SIZE], '#');
  EXPECT_EQ(std::string(buf).substr(n - 2), "ж");

  // Refused calls explain themselves in the buffer too.
  std::memset(buf, '#', sizeof buf);
  // Even a call refused for its session writes a non-empty message that fits the buffer.
  EXPECT_EQ(kivodrv_testOK_off1(12345, &result, buf), VI_ERROR_INV_OBJECT);
  EXPECT_LT(strnlen(buf, sizeof buf), std::size_t(KIVODRV_TEXT_SIZE));
  EXPECT_GT(strnlen(buf, sizeof buf), 0u);
  EXPECT_EQ(kivodrv_testOK_off1(s, nullptr, buf), VI_ERROR_PARAMETER2);
  EXPECT_EQ(kivodrv_testOK_off1(s, &result, nullptr), VI_ERROR_PARAMETER3);
  // The first off3 call is made to fail under set 3, the set it would otherwise pass with. The
  // timeout is returned, the result reads as a failure and the log keeps the injected status.
  st().failOn("kivodrv_testOK_off3", 1, VI_ERROR_TMO);
  sim::plugWiring(3);
  EXPECT_EQ(kivodrv_testOK_off3(s, &result, buf), VI_ERROR_TMO);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(st().log("kivodrv_testOK_off3").at(0).status, VI_ERROR_TMO);
}

}  // namespace

/*
 * Tests the simulated VISA layer against a stand built anew in each test: resource search and its
 * expression grammar, opening and closing sessions, attributes, exclusive locks, bounded queries,
 * injected faults and the call log. Each test installs a sim::Stand through the StandTest fixture,
 * opens a resource manager, and checks both the returned status codes and the stand's own view
 * through st(). The helpers openRM, openOn and search wrap the calls in expectations, so a failure
 * names the resource or expression involved. A stand must be installed before viOpenDefaultRM, and
 * installing another one mid-test restarts session numbering at its base.
 */
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "stand_fixture.h"
#include "visa/visa.h"

namespace {

using sim::SessionKind;

// Resources of every kind discovery meets, in a fixed search order.
sim::Stand searchStand() {
  sim::Stand s;
  // The module put in the carrier adds no descriptor of its own: the ?*INSTR search finds four
  // names, and VXI0::1::INSTR appears only once.
  s.addCarrier("VXI0::1::INSTR").putModule(2);
  // Search still finds this resource, but viOpen on it returns VI_ERROR_RSRC_NFOUND.
  s.addResource("GPIB0::7::INSTR").openFails = true;
  s.addResource("TCPIP0::10.0.0.5::INSTR").identity = "SIM,GEN-1,7,1.0";
  s.addResource("TCPIP0::10.0.0.5::5025::SOCKET");
  s.addResource("VXI0::8::INSTR").manfId = 0x0FFF;
  return s;
}

ViSession openRM() {
  ViSession rm = VI_NULL;
  EXPECT_EQ(viOpenDefaultRM(&rm), VI_SUCCESS);
  return rm;
}

ViSession openOn(ViSession rm, const char* name) {
  ViSession vi = VI_NULL;
  EXPECT_EQ(viOpen(rm, name, VI_NO_LOCK, 0, &vi), VI_SUCCESS) << name;
  return vi;
}

// Every descriptor a search hands out: the first, then viFindNext's.
std::vector<std::string> search(ViSession rm, const char* expr,
                                ViStatus* status = nullptr) {
  std::vector<std::string> out;
  ViFindList list = VI_NULL;
  // Both count and desc start with junk, so the error path can show that a failing viFindRsrc
  // clears them.
  ViUInt32 count = 99;
  char desc[VI_FIND_BUFLEN] = "junk";
  const ViStatus s = viFindRsrc(rm, expr, &list, &count, desc);
  if (status) *status = s;
  if (s < 0) {
    EXPECT_EQ(list, VI_NULL);
    EXPECT_EQ(count, 0u);
    EXPECT_STREQ(desc, "");
    return out;
  }
  out.push_back(desc);
  while (viFindNext(list, desc) == VI_SUCCESS) out.push_back(desc);
  // The viFindNext call that ends the loop also empties desc.
  EXPECT_STREQ(desc, "");
  // Past the end it stays at the end.
  EXPECT_EQ(viFindNext(list, desc), VI_ERROR_RSRC_NFOUND);
  // The count from viFindRsrc covers the first descriptor too, so it equals the full list size.
  EXPECT_EQ(count, out.size());
  EXPECT_EQ(viClose(list), VI_SUCCESS);
  return out;
}

using VisaSearch = StandTest;

TEST_F(VisaSearch, FindsMatchesInStandOrder) {
  install(searchStand());
  const ViSession rm = openRM();
  struct Case {
    const char* expr;
    std::vector<std::string> found;
  };
  // Matching ignores case, and results come in stand order rather than alternation order, so GPIB
  // comes before SOCKET in the fifth case; "\\." matches a literal dot and "+" repeats the
  // preceding colon.
  const Case cases[] = {
      {"?*INSTR",
       {"VXI0::1::INSTR", "GPIB0::7::INSTR", "TCPIP0::10.0.0.5::INSTR",
        "VXI0::8::INSTR"}},
      {"VXI?*INSTR", {"VXI0::1::INSTR", "VXI0::8::INSTR"}},
      {"vxi0::[1-5]::instr", {"VXI0::1::INSTR"}},
      {"VXI0::[^1]::INSTR", {"VXI0::8::INSTR"}},
      {"?*SOCKET|GPIB?*", {"GPIB0::7::INSTR", "TCPIP0::10.0.0.5::5025::SOCKET"}},
      {"TCPIP0::10\\.0\\.0\\.5::+5025::SOCKET",
       {"TCPIP0::10.0.0.5::5025::SOCKET"}},
  };
  for (const Case& c : cases) EXPECT_EQ(search(rm, c.expr), c.found) << c.expr;
  // Every search closed its list, so no find list is left open.
  EXPECT_EQ(st().openCount(SessionKind::FindList), 0u);
  EXPECT_EQ(viClose(rm), VI_SUCCESS);
}

TEST_F(VisaSearch, NoMatchAndBadExpressions) {
  install(searchStand());
  const ViSession rm = openRM();
  // Each bad expression is refused as VI_ERROR_INV_EXPR, and the search helper checks that list,
  // count and desc come back cleared.
  const std::pair<const char*, ViStatus> cases[] = {
      {"USB?*INSTR", VI_ERROR_RSRC_NFOUND},
      {"", VI_ERROR_INV_EXPR},
      {"(VXI|GPIB)?*", VI_ERROR_INV_EXPR},
      {"?*INSTR{VI_ATTR_MANF_ID==0xE76}", VI_ERROR_INV_EXPR},
      {"[VX", VI_ERROR_INV_EXPR},
      {"*INSTR", VI_ERROR_INV_EXPR},
      {"?**", VI_ERROR_INV_EXPR},
      {"VXI?*|", VI_ERROR_INV_EXPR},
  };
  for (const auto& [expr, expected] : cases) {
    ViStatus status = VI_SUCCESS;
    EXPECT_TRUE(search(rm, expr, &status).empty()) << expr;
    EXPECT_EQ(status, expected) << expr;
  }
  EXPECT_EQ(st().openCount(), 1u);  // the resource manager alone

  // An empty stand has nothing to find.
  install(sim::Stand{});
  const ViSession rm2 = openRM();
  ViStatus status = VI_SUCCESS;
  search(rm2, "?*INSTR", &status);
  EXPECT_EQ(status, VI_ERROR_RSRC_NFOUND);
}

using VisaSessions = StandTest;

TEST_F(VisaSessions, CountsGoBackToZero) {
  install(searchStand());
  const ViSession rm = openRM();
  ViFindList list = VI_NULL;
  char desc[VI_FIND_BUFLEN];
  // A null count pointer is accepted when the caller does not need the number of matches.
  ASSERT_EQ(viFindRsrc(rm, "?*INSTR", &list, nullptr, desc), VI_SUCCESS);
  const ViSession a = openOn(rm, "VXI0::1::INSTR");
  const ViSession b = openOn(rm, "vxi0::1::instr");  // names ignore case
  // Two opens of the same resource give two distinct sessions.
  EXPECT_NE(a, b);
  EXPECT_EQ(st().openCount(SessionKind::ResourceManager), 1u);
  EXPECT_EQ(st().openCount(SessionKind::FindList), 1u);
  EXPECT_EQ(st().openCount(SessionKind::Instrument), 2u);

  EXPECT_EQ(viClose(a), VI_SUCCESS);
  // A second close of the same session finds no object; closing VI_NULL returns only a warning.
  EXPECT_EQ(viClose(a), VI_ERROR_INV_OBJECT);
  EXPECT_EQ(viClose(VI_NULL), VI_WARN_NULL_OBJECT);
  EXPECT_EQ(viClose(list), VI_SUCCESS);
  EXPECT_EQ(viClose(b), VI_SUCCESS);
  EXPECT_EQ(viClose(rm), VI_SUCCESS);
  EXPECT_EQ(st().openCount(), 0u);
}

TEST_F(VisaSessions, ClosingTheManagerClosesWhatItOpened) {
  install(searchStand());
  const ViSession rm = openRM();
  const ViSession other = openRM();
  const ViSession vi = openOn(rm, "VXI0::1::INSTR");
  const ViSession kept = openOn(other, "VXI0::1::INSTR");
  ViFindList list = VI_NULL;
  char desc[VI_FIND_BUFLEN];
  ASSERT_EQ(viFindRsrc(rm, "?*", &list, nullptr, desc), VI_SUCCESS);

  // Closing a manager closes the instrument sessions and find lists it opened, but not those
  // opened through another manager.
  EXPECT_EQ(viClose(rm), VI_SUCCESS);
  EXPECT_EQ(st().session(vi), nullptr);
  EXPECT_EQ(st().session(list), nullptr);
  EXPECT_NE(st().session(kept), nullptr);
  EXPECT_EQ(viClose(other), VI_SUCCESS);
  EXPECT_EQ(st().openCount(), 0u);
}

TEST_F(VisaSessions, OpenFailuresLeaveNothingOpen) {
  install(searchStand());
  const ViSession rm = openRM();
  const std::pair<const char*, ViStatus> cases[] = {
      {"VXI0::9::INSTR", VI_ERROR_RSRC_NFOUND},   // not on the stand
      {"GPIB0::7::INSTR", VI_ERROR_RSRC_NFOUND},  // on it, cannot be opened
      {"VXI0:1::INSTR", VI_ERROR_INV_RSRC_NAME},
      {"FOO0::1::INSTR", VI_ERROR_INV_RSRC_NAME},
      {"VXI0::", VI_ERROR_INV_RSRC_NAME},
      {nullptr, VI_ERROR_INV_RSRC_NAME},
  };
  for (const auto& [name, expected] : cases) {
    // vi is preset to a nonzero value, so each failing open must visibly reset it to VI_NULL.
    ViSession vi = 77;
    EXPECT_EQ(viOpen(rm, name, VI_NO_LOCK, 0, &vi), expected)
        << (name ? name : "NULL");
    EXPECT_EQ(vi, VI_NULL);
  }
  ViSession vi = 77;
  // In these cases only VI_NO_LOCK is accepted as the access mode.
  EXPECT_EQ(viOpen(rm, "VXI0::1::INSTR", VI_SHARED_LOCK, 0, &vi),
            VI_ERROR_INV_ACC_MODE);
  const ViSession instr = openOn(rm, "VXI0::1::INSTR");
  EXPECT_EQ(viOpen(instr, "VXI0::1::INSTR", VI_NO_LOCK, 0, &vi),
            VI_ERROR_INV_OBJECT);  // not a resource manager
  // Only rm and instr remain open; the refused opens added nothing.
  EXPECT_EQ(st().openCount(), 2u);
}

TEST_F(VisaSessions, AttributesOfTheResource) {
  sim::Stand s = searchStand();
  // resources[0] is the VXI0::1 carrier, the first resource added to the stand.
  s.resources[0].modelCode = 0x7101;
  install(std::move(s));
  const ViSession rm = openRM();
  const ViSession vi = openOn(rm, "VXI0::1::INSTR");

  ViUInt16 v = 0;
  ASSERT_EQ(viGetAttribute(vi, VI_ATTR_INTF_TYPE, &v), VI_SUCCESS);
  EXPECT_EQ(v, VI_INTF_VXI);
  ASSERT_EQ(viGetAttribute(vi, VI_ATTR_MANF_ID, &v), VI_SUCCESS);
  EXPECT_EQ(v, sim::kMakerId);
  ASSERT_EQ(viGetAttribute(vi, VI_ATTR_MODEL_CODE, &v), VI_SUCCESS);
  EXPECT_EQ(v, 0x7101);  // all 16 bits; the caller keeps the low 12
  char name[VI_FIND_BUFLEN];
  ASSERT_EQ(viGetAttribute(vi, VI_ATTR_RSRC_NAME, name), VI_SUCCESS);
  EXPECT_STREQ(name, "VXI0::1::INSTR");

  const ViSession tcp = openOn(rm, "TCPIP0::10.0.0.5::INSTR");
  ASSERT_EQ(viGetAttribute(tcp, VI_ATTR_INTF_TYPE, &v), VI_SUCCESS);
  EXPECT_EQ(v, VI_INTF_TCPIP);

  // An unsupported attribute, a manager session, a null buffer and an unknown session number each
  // give their own error.
  EXPECT_EQ(viGetAttribute(vi, VI_ATTR_SLOT, &v), VI_ERROR_NSUP_ATTR);
  EXPECT_EQ(viGetAttribute(rm, VI_ATTR_INTF_TYPE, &v), VI_ERROR_NSUP_ATTR);
  EXPECT_EQ(viGetAttribute(vi, VI_ATTR_INTF_TYPE, nullptr), VI_ERROR_USER_BUF);
  EXPECT_EQ(viGetAttribute(12345, VI_ATTR_INTF_TYPE, &v), VI_ERROR_INV_OBJECT);
}

TEST_F(VisaSessions, SessionNumbersStartAtTheBase) {
  sim::Stand s = searchStand();
  s.sessionBase = 100;
  install(std::move(s));
  const ViSession rm = openRM();
  // Numbers run upward from the base: the manager gets 100 and its instrument 101.
  EXPECT_EQ(rm, 100u);
  EXPECT_EQ(openOn(rm, "VXI0::1::INSTR"), 101u);
  viClose(rm);
  // Closing rm also closed 101, but the next manager still gets 102 rather than reusing a freed
  // number.
  EXPECT_EQ(openRM(), 102u);  // numbers are never handed out twice

  install(searchStand());
  EXPECT_EQ(openRM(), sim::kDefaultSessionBase);
  // A fresh stand with no base set starts at kDefaultSessionBase.
  EXPECT_GT(sim::kDefaultSessionBase, 400u);
}

using VisaLock = StandTest;

TEST_F(VisaLock, GrantedNestedAndHeldByAnother) {
  install(searchStand());
  const ViSession rm = openRM();
  const ViSession a = openOn(rm, "TCPIP0::10.0.0.5::INSTR");
  const ViSession b = openOn(rm, "TCPIP0::10.0.0.5::INSTR");

  EXPECT_EQ(viLock(a, VI_EXCLUSIVE_LOCK, 2000, nullptr, nullptr), VI_SUCCESS);
  // A second lock by the same holder nests, so it takes two unlocks to release the resource.
  EXPECT_EQ(viLock(a, VI_EXCLUSIVE_LOCK, 2000, nullptr, nullptr),
            VI_SUCCESS_NESTED_EXCLUSIVE);
  // While a holds the lock, b times out, and its queries are refused with VI_ERROR_RSRC_LOCKED.
  EXPECT_EQ(viLock(b, VI_EXCLUSIVE_LOCK, 2000, nullptr, nullptr), VI_ERROR_TMO);
  char reply[VI_FIND_BUFLEN];
  EXPECT_EQ(viQueryf(b, "*IDN?\n", "%t", reply), VI_ERROR_RSRC_LOCKED);
  EXPECT_EQ(viQueryf(a, "*IDN?\n", "%t", reply), VI_SUCCESS);

  EXPECT_EQ(viUnlock(a), VI_SUCCESS_NESTED_EXCLUSIVE);
  EXPECT_EQ(viUnlock(a), VI_SUCCESS);
  // A third unlock finds nothing held.
  EXPECT_EQ(viUnlock(a), VI_ERROR_SESN_NLOCKED);
  EXPECT_EQ(viLock(b, VI_EXCLUSIVE_LOCK, 2000, nullptr, nullptr), VI_SUCCESS);
  // Closing a session releases its lock.
  EXPECT_EQ(viClose(b), VI_SUCCESS);
  EXPECT_EQ(viLock(a, VI_EXCLUSIVE_LOCK, 2000, nullptr, nullptr), VI_SUCCESS);

  // Shared locks are refused, and a resource manager cannot be locked at all.
  EXPECT_EQ(viLock(a, VI_SHARED_LOCK, 2000, nullptr, nullptr),
            VI_ERROR_INV_LOCK_TYPE);
  EXPECT_EQ(viLock(rm, VI_EXCLUSIVE_LOCK, 2000, nullptr, nullptr),
            VI_ERROR_NSUP_OPER);
}

TEST_F(VisaLock, RefusedLockTimesOutAtOnce) {
  sim::Stand s = searchStand();
  s.resources[2].lockGranted = false;
  install(std::move(s));
  const ViSession rm = openRM();
  const ViSession vi = openOn(rm, "TCPIP0::10.0.0.5::INSTR");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(viLock(vi, VI_EXCLUSIVE_LOCK, 2000, nullptr, nullptr),
            VI_ERROR_TMO);
  // The refused lock returns VI_ERROR_TMO without waiting out the 2000 ms timeout.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(viUnlock(vi), VI_ERROR_SESN_NLOCKED);
}

using VisaQuery = StandTest;

// A query into a buffer larger than the reply may take, filled with a mark,
// so writing past the bound shows.
struct Guarded {
  // Filled with 'X', so any byte the reply did not write still shows the mark.
  char bytes[400];
  Guarded() { std::memset(bytes, 'X', sizeof bytes); }
  // Counts the marks from index i to the end; after a "FIRS" reply (4 chars plus NUL) marksFrom(5)
  // must be 395.
  std::size_t marksFrom(std::size_t i) const {
    std::size_t n = 0;
    for (; i < sizeof bytes; ++i) n += bytes[i] == 'X';
    return n;
  }
};

TEST_F(VisaQuery, RepliesAreBoundedAndTerminated) {
  sim::Stand s;
  s.addResource("TCPIP0::10.0.0.5::INSTR").identity = std::string(1000, 'A');
  s.addResource("USB0::0x1234::0x5678::SN1::INSTR").identity = "FIRST\nSECOND";
  s.addResource("TCPIP0::10.0.0.6::INSTR");  // never answers
  install(std::move(s));
  const ViSession rm = openRM();
  const ViSession longReply = openOn(rm, "TCPIP0::10.0.0.5::INSTR");
  const ViSession twoLines = openOn(rm, "USB0::0x1234::0x5678::SN1::INSTR");
  const ViSession silent = openOn(rm, "TCPIP0::10.0.0.6::INSTR");

  struct Case {
    ViSession vi;
    const char* format;
    std::string expected;
  };
  // %t with no width fills the 256-byte buffer (255 chars plus NUL); %Nt caps at N chars; %N[^\n]
  // stops at the first newline; %t keeps newlines through the end of the reply.
  const Case cases[] = {
      {longReply, "%t", std::string(255, 'A')},  // 256-byte buffer
      {longReply, "%9t", std::string(9, 'A')},
      {longReply, "%255[^\n]", std::string(255, 'A')},
      {twoLines, "%t", "FIRST\nSECOND\n"},
      {twoLines, "%4t", "FIRS"},
      {twoLines, "%255[^\n]", "FIRST"},
      {twoLines, "%3[^\n]", "FIR"},
  };
  for (const Case& c : cases) {
    Guarded buf;
    EXPECT_EQ(viQueryf(c.vi, "*IDN?\n", c.format, buf.bytes), VI_SUCCESS)
        << c.format;
    EXPECT_EQ(std::string(buf.bytes), c.expected) << c.format;
    // Every byte past the terminator must still carry its mark, which proves nothing was written
    // beyond the bound.
    EXPECT_EQ(buf.marksFrom(c.expected.size() + 1),
              sizeof buf.bytes - c.expected.size() - 1)
        << c.format;
  }

  Guarded buf;
  // A resource that never answers times out and leaves an empty string in the buffer.
  EXPECT_EQ(viQueryf(silent, "*IDN?\n", "%t", buf.bytes), VI_ERROR_TMO);
  EXPECT_STREQ(buf.bytes, "");
}

TEST_F(VisaQuery, OtherFormatsAreRefusedUntouched) {
  sim::Stand s;
  s.addResource("TCPIP0::10.0.0.5::INSTR").identity = "SIM,GEN-1,7,1.0";
  install(std::move(s));
  const ViSession rm = openRM();
  const ViSession vi = openOn(rm, "TCPIP0::10.0.0.5::INSTR");
  // Each case is refused: a format other than %t or a width-bound %[^\n], a zero or oversized
  // width, two conversions, trailing text, an empty or null format, a write without its newline, a
  // command other than *IDN?, or a null write.
  const std::pair<const char*, const char*> cases[] = {
      {"*IDN?\n", "%s"},        {"*IDN?\n", "%[^\n]"},
      {"*IDN?\n", "%0t"},       {"*IDN?\n", "%t%t"},
      {"*IDN?\n", "%255[^\n]x"}, {"*IDN?\n", ""},
      {"*IDN?\n", "%70000t"},   {"*IDN?\n", nullptr},
      {"*IDN?", "%t"},          {"*RST\n", "%t"},
      {nullptr, "%t"},
  };
  for (const auto& [write, read] : cases) {
    Guarded buf;
    EXPECT_EQ(viQueryf(vi, write, read, buf.bytes), VI_ERROR_NSUP_FMT)
        << (write ? write : "NULL") << " / " << (read ? read : "NULL");
    // A refused query writes nothing, so all 400 marks survive.
    EXPECT_EQ(buf.marksFrom(0), sizeof buf.bytes);
  }
  char reply[VI_FIND_BUFLEN];
  // A resource manager cannot be queried.
  EXPECT_EQ(viQueryf(rm, "*IDN?\n", "%t", reply), VI_ERROR_NSUP_OPER);
}

using VisaFaults = StandTest;

TEST_F(VisaFaults, InjectedOnCallNOrEveryCall) {
  sim::Stand s = searchStand();
  // Calls are counted from 1, so the second viOpen fails and shows up as status[1].
  s.failOn("viOpen", 2, VI_ERROR_IO);
  // A success-range status is returned as injected, but the session still opens.
  s.failOn("viOpen", 4, VI_SUCCESS_MAX_CNT);  // a warning: the call works
  s.failAlways("viFindNext", VI_ERROR_SYSTEM_ERROR);
  install(std::move(s));
  const ViSession rm = openRM();

  ViSession vi[4] = {};
  ViStatus status[4];
  for (int i = 0; i < 4; ++i)
    status[i] = viOpen(rm, "VXI0::1::INSTR", VI_NO_LOCK, 0, &vi[i]);
  EXPECT_EQ(status[0], VI_SUCCESS);
  EXPECT_EQ(status[1], VI_ERROR_IO);
  EXPECT_EQ(vi[1], VI_NULL);
  EXPECT_EQ(status[2], VI_SUCCESS);
  EXPECT_EQ(status[3], VI_SUCCESS_MAX_CNT);
  EXPECT_NE(vi[3], VI_NULL);
  // Calls 1, 3 and 4 opened sessions, so three instruments are open.
  EXPECT_EQ(st().openCount(SessionKind::Instrument), 3u);
  EXPECT_EQ(st().calls("viOpen"), 4u);
  EXPECT_EQ(statuses("viOpen"),
            (std::vector<ViStatus>{VI_SUCCESS, VI_ERROR_IO, VI_SUCCESS,
                                   VI_SUCCESS_MAX_CNT}));

  ViFindList list = VI_NULL;
  char desc[VI_FIND_BUFLEN];
  ASSERT_EQ(viFindRsrc(rm, "?*INSTR", &list, nullptr, desc), VI_SUCCESS);
  // failAlways fails every viFindNext, not just the first.
  EXPECT_EQ(viFindNext(list, desc), VI_ERROR_SYSTEM_ERROR);
  EXPECT_EQ(viFindNext(list, desc), VI_ERROR_SYSTEM_ERROR);

  // The log names the call, the session it made and its arguments.
  const sim::Call first = st().log("viOpen").front();
  EXPECT_EQ(first.session, vi[0]);
  // A string argument is logged quoted, and an output pointer is logged as &.
  EXPECT_EQ(first.args, "\"VXI0::1::INSTR\", 0, 0, &");
}

}  // namespace

// A stand left to itself (a session of hours) keeps only the most recent
// calls and records, while the counts cover every call; a stand told to
// keep its whole log keeps every one.
TEST_F(VisaSessions, TheLogKeepsTheRecentCallsUnlessToldToKeepThemAll) {
  // The same checks run once with the trimmed log and once with the whole log kept.
  for (const bool whole : {false, true}) {
    SCOPED_TRACE(whole ? "whole log" : "recent calls");
    sim::Stand s = searchStand();
    if (whole) s.keepWholeLog();
    sim::installStand(std::move(s));
    // Exceeds kRecentCalls by 500, and each pass logs two calls (open and close), so the trimmed
    // log must drop entries.
    constexpr unsigned kOpens = unsigned(sim::kRecentCalls) + 500;
    for (unsigned i = 0; i < kOpens; ++i) {
      const ViSession rm = openRM();
      ASSERT_EQ(viClose(rm), VI_SUCCESS);
    }
    for (unsigned i = 0; i < 3 * sim::kRecentRecords; ++i) st().noteRecord("record " + std::to_string(i + 1));
    // Call counts cover every call whether or not the log was trimmed.
    EXPECT_EQ(st().calls("viOpenDefaultRM"), kOpens);
    EXPECT_EQ(st().callCounts().at("viClose"), kOpens);
    // The whole log holds both calls of each pass; the trimmed log holds exactly kRecentCalls,
    // ending with the newest viClose.
    EXPECT_EQ(st().log().size(), whole ? 2 * kOpens : sim::kRecentCalls);
    EXPECT_EQ(st().log().back().operation, "viClose");
    EXPECT_EQ(st().records().back(), "record " + std::to_string(3 * sim::kRecentRecords));
    if (whole) {
      EXPECT_EQ(st().records().size(), 3 * sim::kRecentRecords);
    } else {
      // The trimmed record list may hold anywhere from kRecentRecords up to just under twice that,
      // with the newest record last.
      EXPECT_GE(st().records().size(), sim::kRecentRecords);
      EXPECT_LT(st().records().size(), 2 * sim::kRecentRecords);
    }
  }
}

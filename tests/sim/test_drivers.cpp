/*
 * Checks the carrier driver and the module driver, both linked in, against a simulated stand that
 * each test installs through StandTest. driverStand builds a fixed layout of two carriers and one
 * plain instrument; openCarrier opens a carrier session, and openModule first inits a module
 * session on the first carrier and only then connects it to a position of a given carrier session.
 * The tests check status codes, that a failed open writes VI_NULL and leaves no session, how
 * session numbers are handed out, injected faults, a carrier that vanishes mid-run, and the driver
 * texts.
 */
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/call.h"
#include "drivers/kivodrv.h"
#include "drivers/nestdrv.h"
#include "sim/status_text.h"
#include "stand_fixture.h"

namespace {

using sim::SessionKind;

// The first carrier holds the module at 2; the plain instrument is no carrier, so both drivers
// refuse it with DRV_ERROR_NOT_CARRIER.
constexpr const char* kDriversCarrier = "VXI0::1::INSTR";
constexpr const char* kOtherCarrier = "VXI0::2::INSTR";
constexpr const char* kInstrument = "GPIB0::7::INSTR";

// Carrier 1: КИВО at 2, a foreign module at 4. Carrier 2: КИВО at 1.
sim::Stand driverStand() {
  sim::Stand s;
  // Position 4 gets type 0x12, which the type query reports and kivodrv_connect refuses as
  // DRV_ERROR_NO_MODULE.
  sim::Resource& c = s.addCarrier(kDriversCarrier).putModule(2).putModule(4, 0x12);
  c.position(2).module.revision = "2.7";
  // Register 10 is read back through nestdrv_m_in16, and revision "2.7" comes back as the module's
  // instrument revision.
  c.position(2).module.registers[10] = 0x0100;
  c.name = "Носитель 1";
  s.addCarrier(kOtherCarrier).putModule(1);
  s.addResource(kInstrument).identity = "SIM,GEN-1,7,1.0";
  return s;
}

// A failed init is a non-fatal expectation; the caller then gets the session value that init left.
ViSession openCarrier(const char* resource = kDriversCarrier) {
  ViSession cs = VI_NULL;
  EXPECT_EQ(nestdrv_init(resource, 1, 1, &cs), VI_SUCCESS);
  return cs;
}

// Init always goes to kDriversCarrier whatever cs is; connect then binds the session to the
// position on cs.
ViSession openModule(ViSession cs, ViInt16 position = 2) {
  ViSession s = VI_NULL;
  EXPECT_EQ(kivodrv_init(kDriversCarrier, 1, 1, &s), VI_SUCCESS);
  EXPECT_EQ(kivodrv_connect(s, cs, position, 1, 1), VI_SUCCESS);
  return s;
}

using CarrierDriver = StandTest;

TEST_F(CarrierDriver, InitRefusesWhatIsNoCarrierWithoutSideEffect) {
  sim::Stand s = driverStand();
  s.addCarrier("VXI0::3::INSTR").openFails = true;
  install(std::move(s));
  const std::pair<const char*, ViStatus> cases[] = {
      {kInstrument, DRV_ERROR_NOT_CARRIER},
      {"VXI0::9::INSTR", VI_ERROR_RSRC_NFOUND},
      {"VXI0::3::INSTR", VI_ERROR_RSRC_NFOUND},
      {"not a resource", VI_ERROR_INV_RSRC_NAME},
      {nullptr, VI_ERROR_PARAMETER1},
  };
  for (const auto& [resource, expected] : cases) {
    // Preset to 77 so each failing case must reset it to VI_NULL.
    ViSession cs = 77;
    EXPECT_EQ(nestdrv_init(resource, 1, 1, &cs), expected)
        << (resource ? resource : "NULL");
    EXPECT_EQ(cs, VI_NULL);
  }
  // A null output pointer is the fourth parameter.
  EXPECT_EQ(nestdrv_init(kDriversCarrier, 1, 1, nullptr), VI_ERROR_PARAMETER4);
  EXPECT_EQ(st().openCount(), 0u);

  // A carrier that another session holds locked cannot be opened either.
  ViSession rm = VI_NULL, vi = VI_NULL, cs = 77;
  viOpenDefaultRM(&rm);
  // A plain VISA session takes an exclusive lock on the carrier, and nestdrv_init must then fail
  // without opening a carrier session.
  viOpen(rm, kDriversCarrier, VI_EXCLUSIVE_LOCK, 0, &vi);
  EXPECT_EQ(nestdrv_init(kDriversCarrier, 1, 1, &cs), VI_ERROR_RSRC_LOCKED);
  EXPECT_EQ(st().openCount(SessionKind::Carrier), 0u);
}

TEST_F(CarrierDriver, ReportsEachPosition) {
  install(driverStand());
  const ViSession cs = openCarrier();
  struct Case {
    ViInt16 position;
    ViStatus status;
    ViInt16 presence, type;
  };
  // Positions 1 to 4 exist; 0 and 5 are out of range and give VI_ERROR_PARAMETER2 with both
  // outputs zeroed from their preset of 9.
  const Case cases[] = {
      {1, VI_SUCCESS, 0, 0},    {2, VI_SUCCESS, 1, 57},
      {3, VI_SUCCESS, 0, 0},    {4, VI_SUCCESS, 1, 0x12},
      {0, VI_ERROR_PARAMETER2, 0, 0}, {5, VI_ERROR_PARAMETER2, 0, 0},
  };
  for (const Case& c : cases) {
    ViInt16 presence = 9, type = 9;
    EXPECT_EQ(nestdrv_m_type_q(cs, c.position, &presence, &type), c.status)
        << c.position;
    EXPECT_EQ(presence, c.presence) << c.position;
    EXPECT_EQ(type, c.type) << c.position;
  }
  ViInt16 presence, type;
  EXPECT_EQ(nestdrv_m_type_q(cs, 2, nullptr, &type), VI_ERROR_PARAMETER3);
  EXPECT_EQ(nestdrv_close(cs), VI_SUCCESS);
  // After close, both the query and a second close see an unknown session.
  EXPECT_EQ(nestdrv_m_type_q(cs, 2, &presence, &type), VI_ERROR_INV_OBJECT);
  EXPECT_EQ(nestdrv_close(cs), VI_ERROR_INV_OBJECT);
  EXPECT_EQ(st().openCount(), 0u);
}

TEST_F(CarrierDriver, ModuleSideOperations) {
  install(driverStand());
  const ViSession cs = openCarrier();
  const ViSession s = openModule(cs);

  ViUInt16 value = 7;
  EXPECT_EQ(nestdrv_m_in16(s, 10, &value), VI_SUCCESS);
  EXPECT_EQ(value, 0x0100);
  EXPECT_EQ(nestdrv_m_in16(s, 11, &value), VI_SUCCESS);
  EXPECT_EQ(value, 0);
  // Register reads need a module session; the carrier session is refused.
  EXPECT_EQ(nestdrv_m_in16(cs, 10, &value), VI_ERROR_INV_OBJECT);

  char name[sim::kDriverTextSize];
  EXPECT_EQ(nestdrv_m_get_attribute(s, NESTDRV_ATTR_CARRIER_NAME, name),
            VI_SUCCESS);
  EXPECT_STREQ(name, "Носитель 1");
  // This attribute is refused through the module side, yet viGetAttribute on the carrier session
  // answers it.
  EXPECT_EQ(nestdrv_m_get_attribute(s, VI_ATTR_RSRC_NAME, name),
            VI_ERROR_NSUP_ATTR);

  // The carrier session is a VISA session on the carrier's resource.
  EXPECT_EQ(viGetAttribute(cs, VI_ATTR_RSRC_NAME, name), VI_SUCCESS);
  EXPECT_STREQ(name, kDriversCarrier);

  char drv[sim::kDriverTextSize], instr[sim::kDriverTextSize] = "unchanged";
  // With VI_NULL only the driver revision is filled in; the instrument buffer keeps its text.
  EXPECT_EQ(nestdrv_revision_query(VI_NULL, drv, instr), VI_SUCCESS);
  EXPECT_STREQ(drv, "nestdrv 1.0");
  EXPECT_STREQ(instr, "unchanged");
  EXPECT_EQ(nestdrv_revision_query(cs, drv, instr), VI_SUCCESS);
  EXPECT_STREQ(instr, "1.0");
}

using ModuleDriver = StandTest;

TEST_F(ModuleDriver, ConnectBindsAKivoPosition) {
  install(driverStand());
  const ViSession cs = openCarrier();
  const ViSession s = openModule(cs);
  EXPECT_GT(s, 400u);
  EXPECT_EQ(st().openCount(SessionKind::Module), 1u);
  // The stand records the position and carrier session that connect bound.
  const sim::SessionInfo* info = st().session(s);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->position, 2);
  EXPECT_EQ(info->carrier, cs);

  EXPECT_EQ(kivodrv_reset(s), VI_SUCCESS);
  char drv[KIVODRV_TEXT_SIZE], instr[KIVODRV_TEXT_SIZE] = "unchanged";
  EXPECT_EQ(kivodrv_revision_query(VI_NULL, drv, instr), VI_SUCCESS);
  EXPECT_STREQ(drv, "kivodrv 1.0");
  EXPECT_STREQ(instr, "unchanged");
  EXPECT_EQ(kivodrv_revision_query(s, drv, instr), VI_SUCCESS);
  EXPECT_STREQ(instr, "2.7");

  // Closing the module, then the carrier, leaves nothing open; the log
  // keeps the order of the calls.
  EXPECT_EQ(kivodrv_close(s), VI_SUCCESS);
  EXPECT_EQ(kivodrv_reset(s), VI_ERROR_INV_OBJECT);
  EXPECT_EQ(nestdrv_close(cs), VI_SUCCESS);
  EXPECT_EQ(st().openCount(), 0u);
  // Keeps only the close calls, as "operation session", in log order.
  std::vector<std::string> order;
  for (const sim::Call& c : st().log())
    if (c.operation.find("_close") != std::string::npos)
      order.push_back(c.operation + " " + std::to_string(c.session));
  EXPECT_EQ(order, (std::vector<std::string>{
                       "kivodrv_close " + std::to_string(s),
                       "nestdrv_close " + std::to_string(cs)}));
}

TEST_F(ModuleDriver, FailedConnectLeavesNoSession) {
  struct Case {
    const char* name;
    ViInt16 position;
    bool otherCarrier;  // carrier session on another resource
    bool closedCarrier;
    ViStatus expected;
  };
  const Case cases[] = {
      {"empty position", 1, false, false, DRV_ERROR_NO_MODULE},
      {"foreign module", 4, false, false, DRV_ERROR_NO_MODULE},
      {"position 0", 0, false, false, VI_ERROR_PARAMETER3},
      {"position 5", 5, false, false, VI_ERROR_PARAMETER3},
      {"closed carrier", 2, false, true, DRV_ERROR_NO_CARRIER},
      {"other carrier", 1, true, false, DRV_ERROR_CARRIER_MISMATCH},
  };
  for (const Case& c : cases) {
    // A fresh stand per case, so no case sees sessions left by the one before.
    install(driverStand());
    // The other carrier has a module at position 1, but init ran on the first carrier, so connect
    // reports a mismatch.
    const ViSession cs = openCarrier(c.otherCarrier ? kOtherCarrier : kDriversCarrier);
    if (c.closedCarrier) nestdrv_close(cs);
    ViSession s = VI_NULL;
    ASSERT_EQ(kivodrv_init(kDriversCarrier, 1, 1, &s), VI_SUCCESS) << c.name;
    EXPECT_EQ(kivodrv_connect(s, cs, c.position, 1, 1), c.expected) << c.name;
    EXPECT_EQ(st().openCount(SessionKind::Module), 0u) << c.name;
    // A failed connect has already closed the session that init opened.
    EXPECT_EQ(kivodrv_close(s), VI_ERROR_INV_OBJECT) << c.name;
  }
  EXPECT_EQ(kivodrv_connect(12345, 0, 2, 1, 1), VI_ERROR_INV_OBJECT);
}

TEST_F(ModuleDriver, InitNeedsACarrierResource) {
  install(driverStand());
  ViSession s = 77;
  EXPECT_EQ(kivodrv_init(kInstrument, 1, 1, &s), DRV_ERROR_NOT_CARRIER);
  EXPECT_EQ(s, VI_NULL);
  // An opened but unbound session is good for nothing but closing.
  ASSERT_EQ(kivodrv_init(kDriversCarrier, 1, 1, &s), VI_SUCCESS);
  EXPECT_EQ(kivodrv_reset(s), DRV_ERROR_NOT_CONNECTED);
  ViUInt16 value;
  EXPECT_EQ(nestdrv_m_in16(s, 10, &value), DRV_ERROR_NOT_CONNECTED);
  EXPECT_EQ(kivodrv_close(s), VI_SUCCESS);
  EXPECT_EQ(st().openCount(), 0u);
}

TEST_F(ModuleDriver, SessionNumbersFollowTheStand) {
  sim::Stand low = driverStand();
  // Carriers and modules draw from one counter: carrier 100, then module 101.
  low.sessionBase = 100;  // a demo stand: every session below 400
  install(std::move(low));
  const ViSession cs = openCarrier();
  EXPECT_EQ(cs, 100u);
  EXPECT_EQ(openModule(cs), 101u);

  // A module session right at the threshold, the shared counter going
  // round it without handing out a number twice.
  sim::Stand exact = driverStand();
  // With carrier numbers from 399 and module numbers from 400, the carrier takes 399, the module
  // 400, and the next carrier skips to 401.
  exact.sessionBase = 399;
  exact.moduleSessionBase = 400;
  install(std::move(exact));
  const ViSession c1 = openCarrier();
  const ViSession m = openModule(c1);
  const ViSession c2 = openCarrier(kOtherCarrier);
  EXPECT_EQ(c1, 399u);
  EXPECT_EQ(m, 400u);
  EXPECT_EQ(c2, 401u);
}

TEST_F(ModuleDriver, InjectedFaults) {
  sim::Stand s = driverStand();
  // failOn counts calls per operation: the second kivodrv_init fails, the first connect warns and
  // the second connect fails; the type query fails every time.
  s.failOn("kivodrv_init", 2, VI_ERROR_TMO);
  s.failOn("kivodrv_connect", 1, VI_INSTR_WARNING_OFFSET + 1);
  s.failOn("kivodrv_connect", 2, VI_ERROR_IO);
  s.failAlways("nestdrv_m_type_q", VI_ERROR_IO);
  install(std::move(s));
  const ViSession cs = openCarrier();

  // A warning on connect: the module is bound all the same.
  ViSession first = VI_NULL;
  ASSERT_EQ(kivodrv_init(kDriversCarrier, 1, 1, &first), VI_SUCCESS);
  EXPECT_EQ(kivodrv_connect(first, cs, 2, 1, 1), VI_INSTR_WARNING_OFFSET + 1);
  EXPECT_EQ(st().session(first)->position, 2);

  ViSession second = 77;
  EXPECT_EQ(kivodrv_init(kDriversCarrier, 1, 1, &second), VI_ERROR_TMO);
  EXPECT_EQ(second, VI_NULL);
  ViSession third = VI_NULL;
  ASSERT_EQ(kivodrv_init(kDriversCarrier, 1, 1, &third), VI_SUCCESS);
  EXPECT_EQ(kivodrv_connect(third, cs, 2, 1, 1), VI_ERROR_IO);
  // Only the first module, bound despite its warning, stays open.
  EXPECT_EQ(st().openCount(SessionKind::Module), 1u);

  ViInt16 presence = 9, type = 9;
  EXPECT_EQ(nestdrv_m_type_q(cs, 2, &presence, &type), VI_ERROR_IO);
  EXPECT_EQ(presence, 0);
  // The failed init is counted too: three calls in all.
  EXPECT_EQ(st().calls("kivodrv_init"), 3u);
}

TEST_F(ModuleDriver, AVanishedCarrierAnswersNothingButItsSessionsStillClose) {
  install(driverStand());
  ViSession rm = VI_NULL, vi = VI_NULL;
  ASSERT_EQ(viOpenDefaultRM(&rm), VI_SUCCESS);
  ASSERT_EQ(viOpen(rm, kDriversCarrier, VI_NULL, VI_NULL, &vi), VI_SUCCESS);
  const ViSession cs = openCarrier();
  const ViSession s = openModule(cs);
  // It goes between the module's two resets.
  st().vanishOn("kivodrv_reset", 2, kDriversCarrier);
  EXPECT_EQ(kivodrv_reset(s), VI_SUCCESS);
  EXPECT_EQ(kivodrv_reset(s), VI_ERROR_RSRC_NFOUND);
  ViInt16 presence = 0, type = 0;
  EXPECT_EQ(nestdrv_m_type_q(cs, 2, &presence, &type), VI_ERROR_RSRC_NFOUND);
  ViUInt16 intf = 0;
  // A VISA session opened before the vanishing fails as well.
  EXPECT_EQ(viGetAttribute(vi, VI_ATTR_INTF_TYPE, &intf), VI_ERROR_RSRC_NFOUND);
  char text[KIVODRV_TEXT_SIZE] = {};
  EXPECT_EQ(kivodrv_error_message(s, VI_ERROR_RSRC_NFOUND, text), VI_SUCCESS) << "texts need no module";
  // Nothing finds or opens it again; the other carrier stays.
  ViSession again = VI_NULL;
  EXPECT_EQ(nestdrv_init(kDriversCarrier, 1, 1, &again), VI_ERROR_RSRC_NFOUND);
  EXPECT_EQ(viOpen(rm, kDriversCarrier, VI_NULL, VI_NULL, &again), VI_ERROR_RSRC_NFOUND);
  ViFindList list = VI_NULL;
  ViUInt32 count = 0;
  char desc[VI_FIND_BUFLEN] = {};
  // The search finds only the other carrier.
  ASSERT_EQ(viFindRsrc(rm, "VXI?*INSTR", &list, &count, desc), VI_SUCCESS);
  EXPECT_EQ(count, 1u);
  EXPECT_STREQ(desc, kOtherCarrier);
  EXPECT_EQ(kivodrv_close(s), VI_SUCCESS);
  EXPECT_EQ(nestdrv_close(cs), VI_SUCCESS);
  EXPECT_EQ(viClose(rm), VI_SUCCESS);
  EXPECT_EQ(st().openCount(), 0u);
  // Vanishing a resource the stand does not have throws.
  EXPECT_THROW(st().vanish("VXI0::9::INSTR"), std::invalid_argument);
}

using DriverTexts = StandTest;

TEST_F(DriverTexts, ErrorMessagesFitAndEndInTheBuffer) {
  install(driverStand());
  // Each text must be non-empty, end inside KIVODRV_TEXT_SIZE and leave the 'X' just past it, and
  // no two may be equal.
  const ViStatus known[] = {
      VI_SUCCESS,           VI_ERROR_TMO,          VI_ERROR_RSRC_NFOUND,
      VI_ERROR_NSUP_OPER,   VI_ERROR_PARAMETER3,   VI_ERROR_FAIL_ID_QUERY,
      DRV_ERROR_NO_MODULE,  DRV_ERROR_NOT_CARRIER, DRV_ERROR_SELF_TEST_FAILED,
      DRV_ERROR_OK_OFF3_FAILED, DRV_WARN_TRANSFER_ABORT};
  std::vector<std::string> texts;
  for (ViStatus status : known) {
    char buf[300];
    std::memset(buf, 'X', sizeof buf);
    EXPECT_EQ(kivodrv_error_message(VI_NULL, status, buf), VI_SUCCESS);
    const std::size_t n = strnlen(buf, KIVODRV_TEXT_SIZE);
    EXPECT_LT(n, std::size_t(KIVODRV_TEXT_SIZE)) << status;
    EXPECT_GT(n, 0u) << status;
    EXPECT_EQ(buf[KIVODRV_TEXT_SIZE], 'X') << status;
    texts.push_back(buf);
  }
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(std::unique(texts.begin(), texts.end()), texts.end());

  char buf[KIVODRV_TEXT_SIZE];
  EXPECT_EQ(kivodrv_error_message(VI_NULL, -2, buf), VI_WARN_UNKNOWN_STATUS);
  // An unknown status gives a warning, with the code as 32-bit hex: -2 prints as 0xFFFFFFFE.
  EXPECT_NE(std::string(buf).find("0xFFFFFFFE"), std::string::npos) << buf;
  EXPECT_EQ(kivodrv_error_message(VI_NULL, VI_ERROR_TMO, nullptr),
            VI_ERROR_PARAMETER3);
}

TEST_F(DriverTexts, PutTextNeverSplitsACharacter) {
  char buf[8];
  // Eight bytes hold three two-byte letters and the terminator (7 bytes); a fourth letter would
  // need 9, so it is dropped whole.
  sim::putText(buf, sizeof buf, "абвгд");  // two bytes each
  EXPECT_STREQ(buf, "абв");
  // A one-byte buffer holds only the terminator.
  sim::putText(buf, 1, "abc");
  EXPECT_STREQ(buf, "");
}

TEST_F(DriverTexts, TemperatureQueryAnswersTheStandsSixValues) {
  install(driverStand());
  const ViSession s = openModule(openCarrier());
  ViReal64 t[6] = {};
  EXPECT_EQ(kivodrv_tmp_Q(s, &t[0], &t[1], &t[2], &t[3], &t[4], &t[5]),
            VI_SUCCESS);
  EXPECT_EQ(st().calls("kivodrv_tmp_Q"), 1u);
  // A default-built module carries the temperatures the stand answers with.
  const sim::Module defaults;
  for (int i = 0; i < 6; ++i) EXPECT_EQ(t[i], defaults.temperatures[i]);
  // A null third output is the fourth parameter, counting the session; the outputs are cleared, so
  // t[0] reads 0 again.
  EXPECT_EQ(kivodrv_tmp_Q(s, &t[0], &t[1], nullptr, &t[3], &t[4], &t[5]),
            VI_ERROR_PARAMETER4);
  EXPECT_EQ(t[0], 0.0);
}

}  // namespace

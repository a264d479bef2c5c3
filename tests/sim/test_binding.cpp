// The driver libraries loaded by name from the program directory, as the
// programs load them, share the one stand with the test and with the
// drivers linked in.
#include <string>

#include <gtest/gtest.h>

#include "dynlib/dynlib.h"
#include "drivers/kivodrv.h"
#include "drivers/nestdrv.h"
#include "stand_fixture.h"

namespace {

using InitFn = ViStatus (*)(ViConstRsrc, ViBoolean, ViBoolean, ViPSession);
using SessionFn = ViStatus (*)(ViSession);
using TypeQueryFn = ViStatus (*)(ViSession, ViInt16, ViPInt16, ViPInt16);
using ConnectFn = ViStatus (*)(ViSession, ViSession, ViInt16, ViBoolean,
                               ViBoolean);
using RevisionFn = ViStatus (*)(ViSession, ViChar[], ViChar[]);

// The function "<prefix>_<operation>" of a library, as bound by name.
template <class F>
F bound(dynlib::Handle lib, const std::string& prefix, const char* operation) {
  // Builds the export name from prefix and operation and binds it, so "nestdrv" and "init" bind
  // "nestdrv_init"; a missing export comes back as whatever dynlib::bind yields, which each test
  // checks with ASSERT_TRUE or a comparison.
  std::string name = prefix;
  name += '_';
  name += operation;
  return dynlib::bind<F>(lib, name.c_str());
}

// Keeps every handle it loaded so that TearDown can unload them all before the stand fixture tears
// down its own state.
class Binding : public StandTest {
 protected:
  // A failed load is a non-fatal expectation that prints the loader's error text; only non-null
  // handles are kept, so TearDown never unloads a null handle.
  dynlib::Handle load(const char* name) {
    std::string error;
    dynlib::Handle h = dynlib::load(name, &error);
    EXPECT_NE(h, nullptr) << name << ": " << error;
    if (h) loaded_.push_back(h);
    return h;
  }
  void TearDown() override {
    // The libraries are unloaded first, then StandTest::TearDown runs, so no loaded driver
    // outlives the stand it uses.
    for (dynlib::Handle h : loaded_) dynlib::unload(h);
    StandTest::TearDown();
  }
  std::vector<dynlib::Handle> loaded_;
};

TEST_F(Binding, LoadedDriversShareTheStand) {
  sim::Stand s;
  s.addCarrier("VXI0::1::INSTR").putModule(2);
  install(std::move(s));
  // Windows names, as configuration files give them.
  const dynlib::Handle kivodrv = load("kivodrv_32.dll");
  const dynlib::Handle nestdrv = load("nestdrv_32.dll");
  // The carrier driver is loaded a second time under a Unix-style name; carrier init is bound from
  // this copy while the type query is bound from the other, and both must reach the same carrier
  // session.
  const dynlib::Handle panelCarrier = load("libNESTDRV.so");
  ASSERT_TRUE(kivodrv && nestdrv && panelCarrier);

  const auto carrierInit = bound<InitFn>(panelCarrier, "nestdrv", "init");
  const auto typeQuery = bound<TypeQueryFn>(nestdrv, "nestdrv", "m_type_q");
  const auto moduleInit = bound<InitFn>(kivodrv, "kivodrv", "init");
  const auto connect = bound<ConnectFn>(kivodrv, "kivodrv", "connect");
  const auto moduleClose = bound<SessionFn>(kivodrv, "kivodrv", "close");
  ASSERT_TRUE(carrierInit && typeQuery && moduleInit && connect && moduleClose);

  // A carrier opened through one library is known to the other.
  ViSession cs = VI_NULL, s1 = VI_NULL;
  ASSERT_EQ(carrierInit("VXI0::1::INSTR", 1, 1, &cs), VI_SUCCESS);
  ViInt16 presence = 0, type = 0;
  // The session opened by one library's nestdrv_init is queried through the other library;
  // position 2 must read back the module that putModule(2) placed there.
  EXPECT_EQ(typeQuery(cs, 2, &presence, &type), VI_SUCCESS);
  EXPECT_EQ(presence, 1);
  EXPECT_EQ(type, 57);
  ASSERT_EQ(moduleInit("VXI0::1::INSTR", 1, 1, &s1), VI_SUCCESS);
  EXPECT_EQ(connect(s1, cs, 2, 1, 1), VI_SUCCESS);

  // The test sees the sessions, and the linked driver closes them.
  EXPECT_EQ(st().openCount(sim::SessionKind::Carrier), 1u);
  EXPECT_EQ(st().openCount(sim::SessionKind::Module), 1u);
  // Exactly one nestdrv_init is logged although two libraries export it, because every copy
  // records calls in the one installed stand.
  EXPECT_EQ(st().calls("nestdrv_init"), 1u);
  EXPECT_EQ(kivodrv_close(s1), VI_SUCCESS);
  // The linked kivodrv_close has already ended s1, so the loaded library's close refuses it; both
  // share one session table.
  EXPECT_EQ(moduleClose(s1), VI_ERROR_INV_OBJECT);
  EXPECT_EQ(nestdrv_close(cs), VI_SUCCESS);
  EXPECT_EQ(st().openCount(), 0u);
}

TEST_F(Binding, PlainDriverAndItsVariants) {
  // Each variant library lacks just the operation named in its case; the plain library exports all
  // four "gen_" functions.
  const std::string ops[] = {"init", "close", "reset", "revision_query"};
  struct Case {
    const char* library;
    const char* missing;  // nullptr: none
  };
  const Case cases[] = {
      {"gen_sim.dll", nullptr},
      {"gen_noinit_sim.dll", "init"},
      {"gen_noclose_sim.dll", "close"},
      {"gen_noreset_sim.dll", "reset"},
      {"gen_norev_sim.dll", "revision_query"},
  };
  for (const Case& c : cases) {
    const dynlib::Handle lib = load(c.library);
    ASSERT_NE(lib, nullptr);
    for (const std::string& op : ops) {
      // Only the case's missing operation is unwanted; for example, gen_noreset_sim.dll must lack
      // gen_reset and export the other three.
      const bool wanted = !c.missing || op != c.missing;
      EXPECT_EQ(dynlib::symbol(lib, ("gen_" + op).c_str()) != nullptr, wanted)
          << c.library << " gen_" << op;
    }
  }
}

TEST_F(Binding, PlainDriverOpensAnsweringInstruments) {
  sim::Stand s;
  sim::Resource& gen = s.addResource("TCPIP0::10.0.0.5::INSTR");
  gen.identity = "SIM,GEN-1,7,1.0";
  gen.revision = "4.2";
  s.addResource("GPIB0::7::INSTR");  // does not answer
  install(std::move(s));
  const dynlib::Handle lib = load("gen_sim.dll");
  ASSERT_NE(lib, nullptr);
  const auto init = bound<InitFn>(lib, "gen", "init");
  const auto reset = bound<SessionFn>(lib, "gen", "reset");
  const auto close = bound<SessionFn>(lib, "gen", "close");
  const auto revision = bound<RevisionFn>(lib, "gen", "revision_query");

  // The session starts at 77 so that the next check shows a failed init writes VI_NULL back.
  ViSession quiet = 77;
  EXPECT_EQ(init("GPIB0::7::INSTR", 1, 1, &quiet), VI_ERROR_FAIL_ID_QUERY);
  EXPECT_EQ(quiet, VI_NULL);
  // With the identification query turned off, the resource that does not answer opens all the
  // same.
  ASSERT_EQ(init("GPIB0::7::INSTR", 0, 0, &quiet), VI_SUCCESS);  // no query
  ViSession vi = VI_NULL;
  ASSERT_EQ(init("TCPIP0::10.0.0.5::INSTR", 1, 1, &vi), VI_SUCCESS);
  EXPECT_GT(vi, 400u);
  EXPECT_EQ(reset(vi), VI_SUCCESS);
  char drv[256], instr[256];
  EXPECT_EQ(revision(vi, drv, instr), VI_SUCCESS);
  // The driver revision comes from the driver itself; the instrument revision is the resource's
  // revision field set above.
  EXPECT_STREQ(drv, "gen 1.0");
  EXPECT_STREQ(instr, "4.2");
  EXPECT_EQ(close(vi), VI_SUCCESS);
  EXPECT_EQ(close(quiet), VI_SUCCESS);
  // After close, the session number is no longer known to the driver.
  EXPECT_EQ(reset(vi), VI_ERROR_INV_OBJECT);
  EXPECT_EQ(st().openCount(), 0u);
}

}  // namespace

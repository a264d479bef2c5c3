// The simulated test stand: VISA resources in search order, carriers with
// four positions, КИВО modules, injected faults, and the run-time state that
// the VISA layer and the driver libraries share (sessions, call counts, call
// log).
//
// One stand lives in the process, inside libkivo_sim.so; every driver
// library links that library, so VISA, the module driver, the carrier driver
// and tests all see the same stand. Tests build a Stand and install it:
//
//   sim::Stand s;
//   s.addCarrier("VXI0::1::INSTR").putModule(2);
//   s.addResource("TCPIP0::10.0.0.5::INSTR").identity = "SIM,GEN,1,1.0";
//   s.failOn("kivodrv_connect", 1, VI_ERROR_TMO);
//   sim::installStand(std::move(s));
//   ...
//   EXPECT_EQ(sim::stand().openCount(), 0u);
//
// Without an installed stand the first use builds one: from the stand file
// that the environment variable KIVO_STAND names (stand_file.h), else the
// default stand (defaultStand()). That stand keeps its modules' non-volatile
// memory in a state file (stand_file.h); a stand installed from code keeps
// it in memory unless its stateFile is set.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <deque>
#include <vector>

#include "drivers/drv_status.h"
#include "sim/export.h"
#include "sim/memory.h"
#include "sim/source.h"
#include "sim/unit.h"
#include "visa/visa.h"

namespace sim {

struct ModuleState;  // sim/physics.h

// Maker id of the module's carriers (VI_ATTR_MANF_ID) and the carriers'
// model code (VI_ATTR_MODEL_CODE) in the default stand.
inline constexpr ViUInt16 kMakerId = 0xE76;
inline constexpr ViUInt16 kCarrierModelCode = 0x101;
// Module type that a carrier position reports for a КИВО module.
inline constexpr ViUInt16 kKivoType = 57;  // 0x39
inline constexpr int kPositionCount = 4;
// First session number handed out, unless the stand says otherwise.
inline constexpr ViSession kDefaultSessionBase = 1001;
// Calls the log keeps, the most recent, and records the record list keeps,
// unless the stand keeps its whole log (Stand::keepWholeLog): a session of
// hours on the stand then holds its memory flat.
inline constexpr std::size_t kRecentCalls = 4096;
inline constexpr std::size_t kRecentRecords = 1024;
// Fault::call for a fault on every call of the operation.
inline constexpr unsigned kEveryCall = 0;
// Environment variable naming the stand file loaded on first use.
inline constexpr const char* kStandEnv = "KIVO_STAND";
// Names a file the stand writes at process exit: "open <n>" and "calls <op> <n>".
inline constexpr const char* kStandReportEnv = "KIVO_STAND_REPORT";
// Names a file that holds the number of records read from the stand's
// modules so far, rewritten after each one: a test that runs a whole
// program can follow a long run from outside.
inline constexpr const char* kStandProgressEnv = "KIVO_STAND_PROGRESS";
// State file of the default stand built on first use, in the current directory.
inline constexpr const char* kDefaultStateFile = "kivo_stand.nvm";

// Memory channels of a module (1 and 2).
inline constexpr int kMemoryChannels = 2;
// Cable sets the module can have plugged into its inputs and outputs: none,
// or the set of the "ОК отключен" check 1, 2 or 3.
inline constexpr int kWiringNone = 0;
inline constexpr int kWiringSets = 3;

// Bit `bit` (0 to 15) of the word at `address` of a channel reads as
// `value`, whatever was written.
struct StuckBit {
  int channel = 1;
  ViUInt32 address = 0;
  int bit = 0;
  bool value = false;

  bool operator==(const StuckBit&) const = default;
};

// Two addresses of a channel that select the same cell: writing either
// writes both.
struct MemoryAlias {
  int channel = 1;
  ViUInt32 first = 0;
  ViUInt32 second = 0;

  bool operator==(const MemoryAlias&) const = default;
};

// Bytes of a module's calibration block (the contents of its non-volatile
// memory, the РПЗУ).
inline constexpr int kRpzuSize = 944;

// Samples a module's record memory holds unless its description says
// otherwise, and the bounds of what it may say (a multiple of 16).
inline constexpr int kDefaultDepth = 1 << 25;  // 33,554,432
inline constexpr int kMaxDepth = 1 << 30;

// One image of the calibration block, aligned for the doubles it holds.
struct alignas(8) RpzuImage {
  std::array<std::uint8_t, kRpzuSize> bytes{};

  bool operator==(const RpzuImage&) const = default;
};

// What the memory of a fresh module holds: nominal, uncalibrated codes
// (zero offsets at mid-scale 0x800, ADC OFFSET 0 and RANGE 0x4000, DES codes
// 0 and values 1.0, ГНПТ zero 0 and gains 1.0, ГИПФ codes 0x8000 and 0x2CFE
// with KD 500, comparator codes 0x800 with slopes 1.0, the ADC and filter
// codes the program carries at 0x800); every other byte is 0.
SIM_API RpzuImage nominalRpzu();

// A КИВО module on a carrier position. Registers hold what the carrier's
// 16-bit register reads (nestdrv_m_in16) return; absent registers read 0.
// The contents of its memory are run-time state (Stand::memory).
struct Module {
  std::string id = "0001";      // the unit's identification
  std::string revision = "1.0";  // firmware revision (revision queries)
  // Result of the module's self test: its status and its report text.
  ViStatus selfTestStatus = VI_SUCCESS;
  std::string selfTestReport;
  std::map<ViUInt16, ViUInt16> registers;
  // The cable set plugged in: kWiringNone or 1 to kWiringSets.
  int wiring = kWiringNone;
  // Memory faults.
  std::vector<StuckBit> stuckBits;
  std::vector<MemoryAlias> aliases;
  // The size kivodrv_dataRPZU_Q reports for the driver's image (the image
  // itself is always kRpzuSize bytes).
  ViInt32 rpzuSize = kRpzuSize;
  // Seed of its hidden imperfections, noise, how acquisitions end
  // (sim/physics.h).
  UnitSetup unit;
  // What the bench feeds its inputs: input 1, input 2, the trigger input
  // (sim/source.h).
  Sources sources{};
  // Samples its record memory holds: the longest record, a multiple of 16
  // from 16 to kMaxDepth.
  int depth = kDefaultDepth;
  // What its six temperature sensors read, in degrees Celsius, in the order
  // kivodrv_tmp_Q gives them: the controller and board of the logic chip,
  // then the converter and board of channel 1 and of channel 2.
  std::array<double, 6> temperatures{41.5, 36.0, 44.25, 38.5, 43.75, 37.0};

  bool operator==(const Module&) const = default;
};

struct Position {
  bool present = false;
  ViUInt16 type = 0;  // what the carrier reports; kKivoType for a КИВО
  Module module;      // used when type is kKivoType

  bool operator==(const Position&) const = default;
};

struct SIM_API Resource {
  std::string descriptor;             // e.g. "VXI0::1::INSTR"
  ViUInt16 interfaceType = VI_INTF_GPIB;  // VI_INTF_*
  ViUInt16 manfId = 0;
  ViUInt16 modelCode = 0;
  bool openFails = false;   // viOpen and the drivers' init cannot open it
  bool lockGranted = true;  // an exclusive lock is granted at once
  // Reply to "*IDN?", without its line end; none: the resource never answers.
  std::optional<std::string> identity;
  std::string revision = "1.0";  // instrument revision (revision queries)
  // Carrier name (nestdrv_m_get_attribute); empty: the descriptor.
  std::string name;
  bool carrier = false;
  std::array<Position, kPositionCount> positions{};

  // Position 1 to 4; std::out_of_range for any other number.
  Position& position(int number);
  const Position& position(int number) const;
  // Puts a module of that type at the position (1 to 4) and returns *this.
  Resource& putModule(int number, ViUInt16 type = kKivoType);

  bool operator==(const Resource&) const = default;
};

// Call number `call` (from 1; kEveryCall: every call) of `operation` (a
// VISA or driver function name, e.g. "viOpen", "nestdrv_m_type_q")
// answers `status`. A negative status fails the call before it has any
// effect; a positive one (a warning) replaces the success status of a call
// that otherwise runs normally.
struct Fault {
  std::string operation;
  unsigned call = kEveryCall;
  ViStatus status = VI_SUCCESS;

  bool operator==(const Fault&) const = default;
};

enum class SessionKind {
  ResourceManager,  // viOpenDefaultRM
  FindList,         // viFindRsrc
  Instrument,       // viOpen
  Carrier,          // nestdrv_init
  Module,           // kivodrv_init
  Plain,            // an outside instrument's driver init (gen_init)
};

struct SessionInfo {
  SessionKind kind = SessionKind::Instrument;
  int resource = -1;           // index into Stand::resources; -1: none
  ViSession parent = VI_NULL;  // resource manager of a VISA session or list
  int locks = 0;               // nested exclusive locks held
  // Module sessions, once connected: the carrier session and position.
  ViSession carrier = VI_NULL;
  int position = 0;
  // Find lists: the matching resources and the next one to hand out.
  std::vector<int> found;
  std::size_t next = 0;
};

struct Call {
  std::string operation;
  ViSession session = VI_NULL;  // first session argument, or the new one
  std::string args;             // the other arguments as text
  ViStatus status = VI_SUCCESS;
};

class SIM_API Stand {
 public:
  // ---- Description (compared by operator==, kept by stand files) -------

  ViSession sessionBase = kDefaultSessionBase;
  // Module sessions count from here when not 0 (to put a module session
  // right at a threshold); otherwise they share the one counter.
  ViSession moduleSessionBase = 0;
  std::vector<Resource> resources;  // in search order
  std::vector<Fault> faults;

  // Where the modules' non-volatile memory lives between runs: a state file
  // (format in stand_file.h), or in memory only for the stand's lifetime
  // when empty. Not part of the description: a stand read from a file keeps
  // it beside that file, the process's default stand in "kivo_stand.nvm" of
  // the current directory; a stand built in code has none unless set.
  std::filesystem::path stateFile;

  // Appends a resource with the interface type its descriptor names.
  // std::invalid_argument for a malformed or repeated descriptor.
  Resource& addResource(std::string_view descriptor);
  // addResource plus the carrier's maker id, model code and role.
  Resource& addCarrier(std::string_view descriptor);
  // Index of the resource (descriptors compare without regard to case).
  int resourceIndex(std::string_view descriptor) const;

  void failOn(std::string_view operation, unsigned call, ViStatus status);
  void failAlways(std::string_view operation, ViStatus status) {
    failOn(operation, kEveryCall, status);
  }

  // ---- Observation ----------------------------------------------------

  std::size_t openCount(SessionKind kind) const;
  std::size_t openCount() const;  // all kinds
  // Calls of an operation since the stand was installed (or clearLog).
  unsigned calls(std::string_view operation) const;
  // Every operation called since the stand was installed (or clearLog) and
  // how often, by name.
  const std::map<std::string, unsigned, std::less<>>& callCounts() const { return calls_; }
  // The calls in order: the kRecentCalls most recent ones, or all of them
  // since the stand was installed (or clearLog) when it keeps its whole log.
  const std::deque<Call>& log() const { return log_; }
  // The records read from the modules, one line each: "record <number>
  // channel <1|2> samples <n> period <s> trigger <program|event|forced>",
  // with " stopped" after a transfer the caller stopped; at least the
  // kRecentRecords most recent ones, or all since the stand was installed
  // (or clearLog) when it keeps its whole log.
  const std::vector<std::string>& records() const { return records_; }
  void noteRecord(std::string line);
  // Keeps every call and record in the log from now on (for a test that
  // reads a long log from its start); the stand keeps doing so when
  // installed or cleared.
  void keepWholeLog() { wholeLog_ = true; }
  std::vector<Call> log(std::string_view operation) const;
  // Forgets the log and the call counts (fault call numbers count anew).
  void clearLog();
  const SessionInfo* session(ViSession s) const;

  // ---- Engine: for the VISA layer and the driver libraries ------------

  // Counts a call and returns the status of the fault it meets (0: none).
  ViStatus countCall(std::string_view operation);
  void record(Call call);
  // Finds the resource an init or viOpen names: VI_ERROR_INV_RSRC_NAME
  // for a malformed name, VI_ERROR_RSRC_NFOUND for an unknown one or one
  // that cannot be opened, VI_ERROR_RSRC_LOCKED while another session
  // holds its lock.
  ViStatus resolve(const char* descriptor, int& index) const;
  ViSession open(SessionKind kind, int resource, ViSession parent = VI_NULL);
  // Closes a session; a resource manager takes its lists and sessions
  // along. false when s is not open.
  bool close(ViSession s);
  SessionInfo* session(ViSession s);
  bool lockedByOther(int resource, ViSession self) const;
  // The module a connected module session drives; nullptr otherwise.
  Module* module(const SessionInfo& info);
  // The memory of a channel (1 or kMemoryChannels) of the module at a
  // position of a resource, empty until written; it lasts until the stand
  // is installed afresh or clearRuntime. std::out_of_range for a channel or
  // position out of range.
  WordMemory& memory(int resource, int position, int channel);
  // The non-volatile memory of the КИВО module at a position of a
  // resource: nominalRpzu() until written. With a state file it is read
  // from the file each time; nullopt with the reason in *error when the file
  // cannot be read or its entry for the module is malformed.
  std::optional<RpzuImage> nvm(int resource, int position,
                               std::string* error = nullptr);
  // Stores it; with a state file the file is replaced atomically (its other
  // entries kept), and false with the reason in *error leaves it as it was.
  bool setNvm(int resource, int position, const RpzuImage& image,
              std::string* error = nullptr);
  // The driver's image of the calibration block for a connected module
  // session: made from the module's memory (nominal codes when that cannot
  // be read) on first use, at a fixed address until the session closes;
  // nullptr for any other session.
  RpzuImage* driverImage(ViSession s);
  // The measuring state (sim/physics.h) of the КИВО module at a position
  // of a resource: registers, generator, bench, record; made on first use,
  // kept until clearRuntime. std::out_of_range for a resource or position
  // out of range.
  ModuleState& measuring(int resource, int position);
  // Drops every session, count, log line, memory content and driver image
  // (the description stays; a state file stays as it is).
  void clearRuntime();

  // ---- Run-time events ------------------------------------------------

  // The resource leaves the stand, as a carrier pulled from its frame: a
  // search no longer lists it, viOpen and the drivers' init answer
  // VI_ERROR_RSRC_NFOUND, and so does every call on a session opened on it
  // (a module session on a carrier of it too), except the closes, which
  // still close, and kivodrv_error_message. It lasts until clearRuntime.
  // std::invalid_argument for a descriptor the stand lacks.
  void vanish(std::string_view descriptor);
  // vanish, just before call number `call` (from 1) of `operation` runs:
  // the resource can go between two steps of one action.
  void vanishOn(std::string_view operation, unsigned call,
                std::string_view descriptor);
  bool gone(int resource) const { return gone_.count(resource) != 0; }

 private:
  ViSession allocate(SessionKind kind);
  // resourceIndex, or std::invalid_argument for a descriptor the stand lacks.
  int existingResource(std::string_view descriptor) const;

  std::map<ViSession, SessionInfo> sessions_;
  std::set<ViSession> used_;
  std::optional<ViSession> next_, nextModule_;
  std::map<std::string, unsigned, std::less<>> calls_;
  bool wholeLog_ = false;
  std::deque<Call> log_;
  std::vector<std::string> records_;
  // Records read since the stand was installed, whatever the list keeps.
  unsigned long recordCount_ = 0;
  // By resource, position and channel.
  std::map<std::array<int, 3>, WordMemory> memories_;
  // Without a state file: non-volatile memory by resource and position.
  std::map<std::array<int, 2>, RpzuImage> nvm_;
  // Driver images by module session.
  std::map<ViSession, RpzuImage> images_;
  // Measuring states by resource and position.
  std::map<std::array<int, 2>, std::shared_ptr<ModuleState>> measuring_;
  // Resources that left the stand, and those that leave at a given call.
  std::set<int> gone_;
  struct Vanishing {
    std::string operation;
    unsigned call;
    int resource;
  };
  std::vector<Vanishing> vanishing_;
};

// Compares the descriptions (not the run-time state).
SIM_API bool operator==(const Stand& a, const Stand& b);

// The stand of the process, built on first use (see the top of the file).
SIM_API Stand& stand();
// Replaces the stand; its run-time state starts empty.
SIM_API void installStand(Stand s);
// Drops the stand: the next use builds it afresh as on first use.
SIM_API void resetStand();
// One carrier "VXI0::1::INSTR" (VXI, kMakerId, kCarrierModelCode) with a
// КИВО module at position 2 and nothing else.
SIM_API Stand defaultStand();
// Re-plugs the cables of every КИВО module of the stand, as a person does
// before a check: 0 unplugs everything, 1 to 3 plug the set of the
// "ОК отключен" check of that number (replacing what was plugged).
// std::out_of_range for another number.
SIM_API void plugWiring(int check);
// Held by every VISA and driver call while it works on the stand.
SIM_API std::recursive_mutex& standMutex();

}  // namespace sim

// Stand files: a stand described in an ini file, so that the programs can be
// run by hand against a stand of one's choice (environment variable
// KIVO_STAND names the file).
//
// The file follows the ini rules of platform/ini (cp1251, LF or CRLF, names
// without regard to case, comment lines starting with ';' or '#', no
// comments after a value). Every section and key is checked: an unknown or
// repeated one, or a value out of range, makes the whole file bad.
//
//   [Stand]                      optional
//   SessionBase = 1001           first session number (default 1001)
//   ModuleSessionBase = 400      module sessions count from here (default 0:
//                                they share the one counter)
//
//   [VXI0::1::INSTR]             one section per resource, named by its
//                                descriptor, in search order
//   Interface = VXI              VXI, GPIB, GPIB-VXI, ASRL, PXI, TCPIP, USB
//                                or 1 to 7 (default: what the name says)
//   ManfId = 0xE76               0 to 0xFFFF, decimal or 0x hex (default 0;
//   ModelCode = 0x101            a carrier's: 0xE76 and 0x101)
//   OpenFails = no               yes/no, true/false, on/off, 1/0
//   LockGranted = yes            an exclusive lock is granted (default yes)
//   Identity = SIM,GEN-1,7,1.0   reply to "*IDN?" (absent: never answers)
//   Revision = 1.0               instrument revision (default 1.0)
//   Name = Носитель 1            carrier name (default: the descriptor)
//   Carrier = yes                the resource is a carrier (default no)
//   Position2 = 0x39             carriers: module type at position 1 to 4
//                                (57 = 0x39 is a КИВО); absent or "empty":
//                                nothing there
//   Position2.Id = 0001          a КИВО module's identification,
//   Position2.Revision = 1.0     firmware revision,
//   Position2.SelfTest = 0       self-test status and
//   Position2.SelfTestReport = Норма   report,
//   Position2.Reg10 = 0x100      16-bit register values (address decimal
//                                or 0x hex),
//   Position2.Wiring = 0         cable set plugged at start: 0 none, 1 to 3
//                                that of the "ОК отключен" check N,
//   Position2.StuckBit = 1, 0x802, 3, 0; 2, 0x10, 15, 1
//                                memory bits that read stuck: channel,
//                                word address, bit 0 to 15, value 0 or 1,
//   Position2.Alias = 1, 0x100, 0x200   memory addresses of a channel that
//                                share one cell: channel, two addresses
//   Position2.RpzuSize = 944     the size the driver reports for its image
//                                of the calibration block (default 944)
//   Position2.Seed = 1           seed of the unit's hidden imperfections
//                                (0 to 0xFFFFFFFF, default 1)
//   Position2.Noise = 0.5        rms noise of each sample in reading steps
//                                (default 0: none; sim/unit.h)
//   Position2.Acquisition = never   how acquisitions end: normal (default),
//                                never (never ready) or norecord (ready
//                                without the record bit)
//   Position2.SourceClock = arming   what the sources' phase counts from:
//                                stand (default: the stand's clock) or
//                                arming (each record's arming, so that
//                                every record meets them alike)
//   Position2.Source1 = sine 0.5 1e6 0 90
//   Position2.Source2 = square 0.2 2e5 0.1 0 0.25
//   Position2.SourceExt = pulse 1 1e3
//                                the source on input 1, input 2 and the
//                                trigger input: <form> <amplitude>
//                                <frequency> [<offset> [<phase> [<duty>]]],
//                                blanks between (sim/source.h; default none)
//   Position2.Depth = 1048576    samples of the record memory, a multiple
//                                of 16 (default 33554432)
//   Position2.Temperatures = 41.5, 36, 44.25, 38.5, 43.75, 37
//                                what the six temperature sensors read, °C,
//                                in the driver's order (sim/stand.h; the
//                                default is these)
//
//   [Faults]                     optional: injected failures
//   viOpen = 2, VI_ERROR_RSRC_NFOUND
//   kivodrv_init = *, 0xBFFF0015
//   nestdrv_m_type_q = 3, VI_ERROR_IO; 4, -1073807339
//
// A fault value is a list of "call, status" separated by ';': call 1, 2, ...
// or '*' for every call of the operation (its function name as spelled);
// status a decimal, a 32-bit 0x hex value or a status name.
//
// State files: the non-volatile memory (РПЗУ) of the stand's КИВО modules,
// so that a calibration written into a module is still there at the next
// start, as on real hardware. A stand read from a file keeps its state file
// beside it, named as the stand file with ".nvm" appended; the default stand
// of a process keeps it in "kivo_stand.nvm" of the current directory. The
// file is ini text, one section per carrier resource and one key per module
// position whose memory was written:
//
//   [VXI0::1::INSTR]
//   Position2 = 000000000000000000000000...   the 944 bytes of the memory in
//                                             order, as 1888 hex digits
//
// A module without an entry holds nominalRpzu(). Entries of resources or
// positions that the stand lacks are kept when the file is written again.
// The file is replaced atomically on every write, so an interrupted write
// leaves the old contents whole. A file that cannot be read, or an entry
// that is not 1888 hex digits, makes that memory unreadable and unwritable
// (the driver's transfers then fail) until the file is mended; it is never
// overwritten.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "sim/export.h"
#include "sim/stand.h"

namespace sim {

// The keys of a stand file's sections, as standText spells them (the reader
// compares them without regard to case and takes no other):
//   of [Stand]
inline constexpr std::string_view kStandKeys[] = {"SessionBase",
                                                  "ModuleSessionBase"};
//   of a resource's section, besides Position1 to Position4
inline constexpr std::string_view kResourceKeys[] = {
    "Carrier", "Interface", "ManfId", "ModelCode", "OpenFails",
    "LockGranted", "Identity", "Revision", "Name"};
//   of a module, after "Position<n>.", besides Reg<address> and the keys of
//   its unit (kUnitKeys, sim/unit.h)
inline constexpr std::string_view kModuleKeys[] = {
    "Id", "Revision", "SelfTest", "SelfTestReport", "Wiring", "StuckBit",
    "Alias", "RpzuSize", "Source1", "Source2", "SourceExt", "Depth",
    "Temperatures"};

// The stand that cp1251 file text describes; nullopt with the reason in
// *error (with the section and key, or the line for a syntax error).
SIM_API std::optional<Stand> readStandText(std::string_view cp1251,
                                           std::string* error = nullptr);
SIM_API std::optional<Stand> readStandFile(const std::filesystem::path& path,
                                           std::string* error = nullptr);
// readStandFile; when the file is bad, a message naming it on stderr and an
// empty stand.
SIM_API Stand loadStandFile(const std::filesystem::path& path);

// The file text of a stand's description (cp1251, CRLF); nullopt when a
// value cannot be written so that it reads back the same (a line break,
// blanks around it, a descriptor with ']'). Faults are written one key per
// operation, so faults of different operations read back grouped by
// operation (which changes nothing: each call meets its first match).
SIM_API std::optional<std::string> standText(const Stand& stand,
                                             std::string* error = nullptr);
// standText written atomically.
SIM_API bool writeStandFile(const Stand& stand,
                            const std::filesystem::path& path,
                            std::string* error = nullptr);

// The state file of a stand file: its path with ".nvm" appended.
SIM_API std::filesystem::path stateFileOf(const std::filesystem::path& standFile);
// The entry of a module in a state file: true with *out set, or with *out
// empty when the file or the entry does not exist; false with the reason in
// *error when the file cannot be read or the entry is malformed.
SIM_API bool readStateEntry(const std::filesystem::path& file,
                            std::string_view descriptor, int position,
                            std::optional<RpzuImage>& out,
                            std::string* error = nullptr);
// Sets the entry, keeping the others, and replaces the file atomically;
// false with the reason in *error leaves the file as it was.
SIM_API bool writeStateEntry(const std::filesystem::path& file,
                             std::string_view descriptor, int position,
                             const RpzuImage& image,
                             std::string* error = nullptr);

}  // namespace sim

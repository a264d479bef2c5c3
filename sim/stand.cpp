/*
 * Implements the simulated stand: building its description, observing it, and the engine that the
 * VISA layer and drivers call. Resources are found by descriptor without regard to case. countCall
 * counts each operation and applies the injected faults and planned vanishings. Sessions get
 * numbers from allocate, are kept in sessions_ and are dropped by close, which also drops their
 * driver images. Non-volatile memory lives in nvm_ or in the state file, depending on stateFile,
 * and driverImage copies it once per module session.
 */
#include "sim/stand.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "sim/resource_name.h"
#include "sim/stand_file.h"

namespace sim {

namespace {

// Folds only ASCII letters, so descriptors compare the same way in resourceIndex and resolve.
bool sameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x + 32);
    if (y >= 'A' && y <= 'Z') y = char(y + 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

// ---- Resource -------------------------------------------------------------

Position& Resource::position(int number) {
  // Positions are numbered 1 to 4 and stored at index 0 to 3; the const overload below reuses this
  // check.
  if (number < 1 || number > kPositionCount)
    throw std::out_of_range("carrier positions are 1 to 4");
  return positions[std::size_t(number - 1)];
}

const Position& Resource::position(int number) const {
  return const_cast<Resource*>(this)->position(number);
}

// Sets only presence and type; the position's Module description keeps whatever it held. Returning
// *this allows addCarrier(...).putModule(2).
Resource& Resource::putModule(int number, ViUInt16 type) {
  Position& p = position(number);
  p.present = true;
  p.type = type;
  return *this;
}

// ---- Description ----------------------------------------------------------

Resource& Stand::addResource(std::string_view descriptor) {
  const auto parts = parseDescriptor(descriptor);
  if (!parts)
    throw std::invalid_argument("malformed resource descriptor \"" +
                                std::string(descriptor) + "\"");
  if (resourceIndex(descriptor) >= 0)
    throw std::invalid_argument("resource \"" + std::string(descriptor) +
                                "\" is given twice");
  Resource r;
  r.descriptor = std::string(descriptor);
  r.interfaceType = parts->interfaceType;
  // The reference returned points into the vector, so a later addResource may reallocate it and
  // leave an earlier reference dangling.
  resources.push_back(std::move(r));
  return resources.back();
}

Resource& Stand::addCarrier(std::string_view descriptor) {
  Resource& r = addResource(descriptor);
  r.manfId = kMakerId;
  r.modelCode = kCarrierModelCode;
  r.carrier = true;
  return r;
}

int Stand::resourceIndex(std::string_view descriptor) const {
  for (std::size_t i = 0; i < resources.size(); ++i)
    if (sameNoCase(resources[i].descriptor, descriptor)) return int(i);
  return -1;
}

// Faults are only appended; countCall returns the first one that matches, so of {op, kEveryCall,
// A} and {op, 2, B}, call 2 answers A.
void Stand::failOn(std::string_view operation, unsigned call,
                   ViStatus status) {
  faults.push_back(Fault{std::string(operation), call, status});
}

// stateFile and all run-time state are left out, so only what stand files keep is compared.
bool operator==(const Stand& a, const Stand& b) {
  return a.sessionBase == b.sessionBase &&
         a.moduleSessionBase == b.moduleSessionBase &&
         a.resources == b.resources && a.faults == b.faults;
}

// ---- Observation ----------------------------------------------------------

std::size_t Stand::openCount(SessionKind kind) const {
  std::size_t n = 0;
  for (const auto& [number, info] : sessions_)
    if (info.kind == kind) ++n;
  return n;
}

std::size_t Stand::openCount() const { return sessions_.size(); }

// The transparent comparator std::less<> lets the lookup take a string_view without building a
// string.
unsigned Stand::calls(std::string_view operation) const {
  const auto it = calls_.find(operation);
  return it == calls_.end() ? 0 : it->second;
}

std::vector<Call> Stand::log(std::string_view operation) const {
  std::vector<Call> out;
  for (const Call& c : log_)
    if (c.operation == operation) out.push_back(c);
  return out;
}

// Call counts start anew, so fault and vanishing call numbers are matched against the new counts.
// The progress count restarts as well.
void Stand::clearLog() {
  log_.clear();
  records_.clear();
  recordCount_ = 0;
  calls_.clear();
}

const SessionInfo* Stand::session(ViSession s) const {
  const auto it = sessions_.find(s);
  return it == sessions_.end() ? nullptr : &it->second;
}

// ---- Engine ---------------------------------------------------------------

ViStatus Stand::countCall(std::string_view operation) {
  auto it = calls_.find(operation);
  if (it == calls_.end()) it = calls_.emplace(std::string(operation), 0).first;
  // The count rises first, so the first call is number 1. Vanishings are applied before faults are
  // checked, so a resource can leave even on a call that fails.
  const unsigned n = ++it->second;
  for (const Vanishing& v : vanishing_)
    if (v.operation == operation && v.call == n) gone_.insert(v.resource);
  for (const Fault& f : faults)
    if (f.operation == operation && (f.call == kEveryCall || f.call == n))
      return f.status;
  return VI_SUCCESS;
}

void Stand::record(Call call) {
  log_.push_back(std::move(call));
  // Without the whole log, only the newest kRecentCalls calls remain; the oldest is dropped first.
  if (!wholeLog_ && log_.size() > kRecentCalls) log_.pop_front();
}

namespace {

// The progress file of kStandProgressEnv, opened once; -1 without one.
int progressFile() {
  // The function-local static opens the file once per process and truncates it. An unset or empty
  // variable gives -1, and every later call reuses the descriptor.
  static const int fd = [] {
    const char* path = std::getenv(kStandProgressEnv);
    return path && *path ? ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644) : -1;
  }();
  return fd;
}

}  // namespace

void Stand::noteRecord(std::string line) {
  ++recordCount_;
  if (const int fd = progressFile(); fd >= 0) {
    char text[32];
    // The count is padded to a fixed width of 21 characters, so each write at offset 0 covers the
    // whole of the previous number and leaves no stale digits.
    const int n = std::snprintf(text, sizeof text, "%-20lu\n", recordCount_);
    if (n > 0 && ::pwrite(fd, text, std::size_t(n), 0) != n) {
      // A progress file that cannot be written only leaves the follower
      // without news; the run goes on.
    }
  }
  // When the list reaches 2048 lines, the oldest 1024 are erased at once, so it holds between 1024
  // and 2047 lines.
  records_.push_back(std::move(line));
  // Trimmed by halves, so that a record costs no move of the others.
  if (!wholeLog_ && records_.size() >= 2 * kRecentRecords)
    records_.erase(records_.begin(), records_.begin() + std::ptrdiff_t(kRecentRecords));
}

// index is set to -1 first, so every failure leaves it at -1. The checks run in order: a malformed
// name, then unknown, unopenable or gone, then locked. A self of VI_NULL makes any lock on the
// resource count.
ViStatus Stand::resolve(const char* descriptor, int& index) const {
  index = -1;
  if (!descriptor || !parseDescriptor(descriptor))
    return VI_ERROR_INV_RSRC_NAME;
  const int i = resourceIndex(descriptor);
  if (i < 0 || resources[std::size_t(i)].openFails || gone(i))
    return VI_ERROR_RSRC_NFOUND;
  if (lockedByOther(i, VI_NULL)) return VI_ERROR_RSRC_LOCKED;
  index = i;
  return VI_SUCCESS;
}

ViSession Stand::allocate(SessionKind kind) {
  // Module sessions use their own counter only when moduleSessionBase is not 0. A counter starts
  // from its base on first use, so a base set before the first open takes effect.
  const bool ownCounter = kind == SessionKind::Module && moduleSessionBase;
  std::optional<ViSession>& counter = ownCounter ? nextModule_ : next_;
  if (!counter) counter = ownCounter ? moduleSessionBase : sessionBase;
  ViSession n = *counter;
  while (n == VI_NULL || used_.count(n)) ++n;
  used_.insert(n);
  counter = n + 1;
  return n;
}

ViSession Stand::open(SessionKind kind, int resource, ViSession parent) {
  const ViSession s = allocate(kind);
  SessionInfo info;
  info.kind = kind;
  info.resource = resource;
  info.parent = parent;
  sessions_.emplace(s, std::move(info));
  return s;
}

bool Stand::close(ViSession s) {
  const auto it = sessions_.find(s);
  if (it == sessions_.end()) return false;
  const bool manager = it->second.kind == SessionKind::ResourceManager;
  sessions_.erase(it);
  // Only sessions whose parent is this manager go with it.
  if (manager)
    std::erase_if(sessions_,
                  [s](const auto& entry) { return entry.second.parent == s; });
  // A driver image goes with its session.
  std::erase_if(images_,
                [this](const auto& entry) { return !sessions_.count(entry.first); });
  return true;
}

SessionInfo* Stand::session(ViSession s) {
  const auto it = sessions_.find(s);
  return it == sessions_.end() ? nullptr : &it->second;
}

bool Stand::lockedByOther(int resource, ViSession self) const {
  for (const auto& [number, info] : sessions_)
    if (number != self && info.resource == resource && info.locks > 0)
      return true;
  return false;
}

// position 0 marks a module session not yet connected. Any other value outside 1 to 4 makes
// position() throw.
Module* Stand::module(const SessionInfo& info) {
  if (info.kind != SessionKind::Module || info.position == 0 ||
      info.resource < 0 || std::size_t(info.resource) >= resources.size())
    return nullptr;
  Position& p = resources[std::size_t(info.resource)].position(info.position);
  return p.present && p.type == kKivoType ? &p.module : nullptr;
}

WordMemory& Stand::memory(int resource, int position, int channel) {
  if (resource < 0 || std::size_t(resource) >= resources.size())
    throw std::out_of_range("no such resource");
  resources[std::size_t(resource)].position(position);  // checks the number
  if (channel < 1 || channel > kMemoryChannels)
    throw std::out_of_range("memory channels are 1 and 2");
  // operator[] makes an empty memory on first access to a channel.
  return memories_[{resource, position, channel}];
}

std::optional<RpzuImage> Stand::nvm(int resource, int position,
                                   std::string* error) {
  if (resource < 0 || std::size_t(resource) >= resources.size())
    throw std::out_of_range("no such resource");
  resources[std::size_t(resource)].position(position);  // checks the number
  // Without a state file, a position never written reads as nominalRpzu().
  if (stateFile.empty()) {
    const auto it = nvm_.find({resource, position});
    return it == nvm_.end() ? nominalRpzu() : it->second;
  }
  std::optional<RpzuImage> stored;
  if (!readStateEntry(stateFile, resources[std::size_t(resource)].descriptor,
                      position, stored, error))
    return std::nullopt;
  // An absent entry in a readable file also gives the nominal image.
  return stored ? *stored : nominalRpzu();
}

bool Stand::setNvm(int resource, int position, const RpzuImage& image,
                   std::string* error) {
  if (resource < 0 || std::size_t(resource) >= resources.size())
    throw std::out_of_range("no such resource");
  resources[std::size_t(resource)].position(position);
  if (stateFile.empty()) {
    nvm_[{resource, position}] = image;
    return true;
  }
  return writeStateEntry(stateFile,
                         resources[std::size_t(resource)].descriptor,
                         position, image, error);
}

RpzuImage* Stand::driverImage(ViSession s) {
  const SessionInfo* info = session(s);
  if (!info || !module(*info)) return nullptr;
  auto it = images_.find(s);
  if (it == images_.end())
    it = images_
             .emplace(s, nvm(info->resource, info->position)
                             .value_or(nominalRpzu()))
             .first;
  return &it->second;
}

// The description, stateFile and wholeLog_ stay; a state file on disk is not touched.
void Stand::clearRuntime() {
  memories_.clear();
  nvm_.clear();
  images_.clear();
  measuring_.clear();
  sessions_.clear();
  used_.clear();
  next_.reset();
  nextModule_.reset();
  gone_.clear();
  vanishing_.clear();
  clearLog();
}

int Stand::existingResource(std::string_view descriptor) const {
  const int i = resourceIndex(descriptor);
  if (i < 0)
    throw std::invalid_argument("no resource \"" + std::string(descriptor) +
                                "\"");
  return i;
}

void Stand::vanish(std::string_view descriptor) {
  gone_.insert(existingResource(descriptor));
}

void Stand::vanishOn(std::string_view operation, unsigned call,
                     std::string_view descriptor) {
  // The descriptor is turned into an index now, so an unknown one throws at setup rather than when
  // the call comes.
  vanishing_.push_back(
      Vanishing{std::string(operation), call, existingResource(descriptor)});
}

}  // namespace sim

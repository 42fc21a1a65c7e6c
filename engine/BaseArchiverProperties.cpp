// Property rules of the engine: compression mode and level kept in agreement, the method code, the
// spanning mode lock, the version text and the construction defaults.
#include "engine/BaseArchiver.h"
#include "engine/EventDispatch.h"
#include "engine/EngineDirHost.h"
#include "engine/ExtractPrefetch.h"
#include "engine/ItemIO.h"
#include "engine/ItemPrefetch.h"
#include "engine/SafeTargetPath.h"
#include "engine/VolumeWriter.h"
#include "engine/Version.h"
#include "format/Errors.h"
#include "platform/FlushBatch.h"

namespace sorvel {

namespace {

// Highest mode SetCompressionMode accepts; modes 0 to 9 cover the four level bands that
// LevelOfMode maps.
constexpr uint8_t kMaxCompressionMode = 9;
constexpr const char* kSpanningModeWhileOpen = "Cannot set spanning mode on open archive";

// The level a mode belongs to (0 none, 1-3 fastest, 4-6 normal, 7-9 max) and the mode a level sets.
TDZVCompressionLevel LevelOfMode(uint8_t mode) {
    if (mode == 0) return clNone;
    if (mode <= 3) return clFastest;
    if (mode <= 6) return clNormal;
    return clMax;
}

// Each level maps to a mode inside its own band, so LevelOfMode(ModeOfLevel(level)) gives the
// level back; clFastest, like any value not listed, falls to the default and gives mode 1.
uint8_t ModeOfLevel(TDZVCompressionLevel level) {
    switch (level) {
        case clNone: return 0;
        case clNormal: return 6;
        case clMax: return 9;
        default: return 1;
    }
}

}  // namespace

// Members are built in declaration order, and m_dirHost and m_itemReader take *m_volumes, so
// m_volumes must be declared before both of them.
TBaseArchiver::TBaseArchiver()
    : m_volumes(std::make_unique<TVolumeWriter>(m_file, VolumeEvents())),
      m_dirHost(std::make_unique<TEngineDirHost>(m_file, m_options, *m_volumes)),
      m_itemWriter(std::make_unique<TItemWriter>(ItemEvents())),
      m_itemReader(std::make_unique<TItemReader>(*m_volumes, ItemEvents())),
      m_events(std::make_unique<TEventDispatch>(*this)) {
    // Sets level and mode together (mode 1), so a new engine starts with the two in agreement.
    SetCompressionLevel(clFastest);
}

TBaseArchiver::~TBaseArchiver() { CloseArchive(); }

void TBaseArchiver::SetObserver(std::shared_ptr<IArchiveObserver> Observer) { m_events->SetObserver(std::move(Observer)); }

void TBaseArchiver::UpdateMethodCode() { m_methodCode = 0xFFFF; }

void TBaseArchiver::SetCompressionLevel(TDZVCompressionLevel Value) {
    m_compressionLevel = Value;
    // The mode is derived from the level, e.g. clNormal gives 6, so the pair never disagrees.
    m_compressionMode = ModeOfLevel(Value);
    UpdateMethodCode();
}

void TBaseArchiver::SetCompressionMode(uint8_t Value) {
    // The range check runs before any field changes, so a rejected value such as 10 leaves the
    // mode and level as they were.
    if (Value > kMaxCompressionMode) throw EDZVException(TNativeError::InvalidCompressionMode, m_file.FileName);
    m_compressionMode = Value;
    // The level keeps only the band: mode 5 gives clNormal, and setting that level again would
    // give mode 6.
    m_compressionLevel = LevelOfMode(Value);
    UpdateMethodCode();
}

std::string TBaseArchiver::CurrentVersion() const { return EngineVersionText(); }

void TBaseArchiver::SetSpanningMode(TDZVSpanningMode Value) {
    // The check comes before the assignment, so a refused change leaves the spanning mode as it
    // was.
    if (m_active) throw EDZVPlainError(kSpanningModeWhileOpen);
    m_file.SpanningMode = Value;
}

}  // namespace sorvel

// The keys of WinZip AES items derived ahead on worker threads while the extraction works on the items before
// them: the derivation (PBKDF2, 1,000 rounds an item) is most of what a small AES item costs, and it needs
// only the item's salt and the password. Keys are handed out only for exactly the salt, strength and
// password they were derived from; everything else of the item is read and checked in its turn as ever.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "coding/ZipAes.h"
#include "engine/BlockWorkers.h"

namespace sorvel {

class TZipKeysAhead {
public:
    static constexpr size_t kSlots = 64;

    // workers threads. Throws std::system_error when they cannot be started.
    explicit TZipKeysAhead(unsigned workers);
    ~TZipKeysAhead();
    TZipKeysAhead(const TZipKeysAhead&) = delete;
    TZipKeysAhead& operator=(const TZipKeysAhead&) = delete;

    bool HasRoom() const { return !m_free.empty(); }
    // Queues the derivation for the item key (its local header's offset) from its salt (as many bytes as
    // strength takes) and password.
    void Submit(uint64_t key, const uint8_t* salt, uint8_t strength, const std::string& password);
    // Waits for the job of key and gives its keys when they were derived from exactly salt, strength and
    // password. Jobs queued before it are dropped. False when key was not queued or anything differs: the
    // caller derives the keys itself.
    bool Take(uint64_t key, const uint8_t* salt, uint8_t strength, const std::string& password, TZipAesKeys& keys);

private:
    struct TJob {
        uint64_t Key = 0;
        std::vector<uint8_t> Salt;
        uint8_t Strength = 0;
        std::string Password;
        TZipAesKeys Keys;
    };
    std::vector<TJob> m_jobs;
    std::vector<size_t> m_free;
    std::deque<size_t> m_queued;  // in the order they were queued
    std::unique_ptr<TBlockWorkers> m_workers;  // last: its threads stop before the jobs go
};

}  // namespace sorvel

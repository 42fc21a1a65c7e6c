// The volume record: which volume of a multi-volume archive is meant (first, last or by number).
#pragma once
#include <cstdint>

namespace sorvel {

enum TDZVVolumeKind : uint8_t { vnFirst, vnLast, vnNumber, vnUnset };

class TDZVVolumeNumberInfo {
public:
    TDZVVolumeNumberInfo() { Reset(); }

    void Reset() {
        m_kind = vnUnset;
        m_volumeNumber = -1;
        m_lastVolumeNumber = -1;
    }
    TDZVVolumeKind Kind() const { return m_kind; }
    void SetKind(TDZVVolumeKind kind) { m_kind = kind; }
    int32_t VolumeNumber() const { return m_volumeNumber; }    // 0-based, -1 none
    void SetVolumeNumber(int32_t n) { m_volumeNumber = n; }
    int32_t LastVolumeNumber() const { return m_lastVolumeNumber; }  // -1 none
    void SetLastVolumeNumber(int32_t n) { m_lastVolumeNumber = n; }

    // First is judged by the number alone, so SetNumber(0) also counts as first.
    bool IsFirst() const { return m_volumeNumber == 0; }
    // A false flag changes nothing; only Reset clears the record.
    void SetFirst(bool flag) {
        if (flag) {
            m_volumeNumber = 0;
            m_kind = vnFirst;
        }
    }
    // With the last number unknown (-1), only the kind decides; otherwise the numbers must match,
    // so number 3 with last 3 is last whatever the kind.
    bool IsLast() const { return m_lastVolumeNumber == -1 ? m_kind == vnLast : m_volumeNumber == m_lastVolumeNumber; }
    void SetLast(bool flag) {
        if (flag) {
            // The copied last number may be -1; IsLast then still holds through vnLast.
            m_volumeNumber = m_lastVolumeNumber;
            m_kind = vnLast;
        }
    }
    void SetNumber(int32_t n) {
        m_kind = vnNumber;
        m_volumeNumber = n;
    }
    // In this order, a last record equals only another last one, even when both are also volume 0;
    // two records without a number compare by kind.
    bool Same(const TDZVVolumeNumberInfo& other) const {
        if (IsLast()) return other.IsLast();
        if (IsFirst()) return other.IsFirst();
        if (m_volumeNumber < 0) return m_kind == other.m_kind;
        return m_volumeNumber == other.m_volumeNumber;
    }

private:
    TDZVVolumeKind m_kind = vnUnset;
    int32_t m_volumeNumber = -1;
    int32_t m_lastVolumeNumber = -1;
};

}  // namespace sorvel

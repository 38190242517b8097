// One lane of a message queue (posted messages, input): first in, first out, with removal
// anywhere for filtered retrieval. A ring over storage that only grows, so a queue in steady
// use allocates nothing.
#pragma once

#include <cstddef>
#include <vector>

#include "ce/user.h"

namespace ce {

class MessageLane {
public:
    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }
    // The i-th message from the front.
    MSG& operator[](size_t i) { return ring_[(head_ + i) % ring_.size()]; }
    const MSG& operator[](size_t i) const { return ring_[(head_ + i) % ring_.size()]; }

    void push_back(const MSG& msg) {
        if (size_ == ring_.size()) Grow();
        ring_[(head_ + size_) % ring_.size()] = msg;
        ++size_;
    }
    // Removes the i-th message; the ones after it close up.
    void erase(size_t i) {
        if (i == 0) {
            head_ = (head_ + 1) % ring_.size();
        } else {
            for (size_t k = i; k + 1 < size_; ++k) (*this)[k] = (*this)[k + 1];
        }
        --size_;
    }

private:
    void Grow() {
        std::vector<MSG> bigger(ring_.empty() ? 16 : ring_.size() * 2);
        for (size_t k = 0; k < size_; ++k) bigger[k] = (*this)[k];
        ring_.swap(bigger);
        head_ = 0;
    }

    std::vector<MSG> ring_;
    size_t head_ = 0;
    size_t size_ = 0;
};

}  // namespace ce

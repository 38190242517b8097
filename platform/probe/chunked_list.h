// A list that grows by whole chunks and never moves what it holds: appending to a long
// trace copies nothing, and a run of slots taken together stays in one chunk.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace ce {

template <class T, size_t kChunk>
class ChunkedList {
public:
    size_t size() const { return size_; }

    // `n` (at most kChunk) consecutive new slots for the caller to fill; when they do not fit
    // in the last chunk its rest is left unused, so a run never straddles two chunks.
    T* AppendRun(size_t n) {
        if (chunks_.empty()) {
            chunks_.push_back(std::make_unique<T[]>(kChunk));
        } else if (used_ + n > kChunk) {
            ++last_;
            used_ = 0;
            if (last_ == chunks_.size()) chunks_.push_back(std::make_unique<T[]>(kChunk));
        }
        T* run = chunks_[last_].get() + used_;
        used_ += n;
        size_ += n;
        return run;
    }
    void push_back(const T& value) { *AppendRun(1) = value; }

    // Every element in order, for a list filled one element at a time (its chunks are full
    // but the last).
    template <class Visit>
    void ForEach(Visit visit) const {
        for (size_t c = 0; c < chunks_.size() && c <= last_; ++c) {
            const size_t n = c < last_ ? kChunk : used_;
            for (size_t i = 0; i < n; ++i) visit(chunks_[c][i]);
        }
    }

    // Empty again; the chunks stay for the next appends.
    void clear() {
        last_ = 0;
        used_ = 0;
        size_ = 0;
    }

private:
    std::vector<std::unique_ptr<T[]>> chunks_;
    size_t last_ = 0;  // the chunk appends go to
    size_t used_ = 0;  // slots taken in it
    size_t size_ = 0;  // slots taken in all
};

}  // namespace ce

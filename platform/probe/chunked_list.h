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
        if (!chunk_ || used_ + n > kChunk) NextChunk();
        T* run = chunk_ + used_;
        used_ += n;
        size_ += n;
        return run;
    }
    void push_back(const T& value) { *AppendRun(1) = value; }
    // Gives back the run AppendRun(n) just took (its chunk, if new, stays for later runs).
    void DropRun(size_t n) {
        used_ -= n;
        size_ -= n;
    }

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
        chunk_ = chunks_.empty() ? nullptr : chunks_[0].get();
    }

private:
    // Out of line: once a chunk, while an append is a few stores.
    [[gnu::noinline]] void NextChunk() {
        if (chunk_) {
            ++last_;
            used_ = 0;
        }
        if (last_ == chunks_.size()) chunks_.push_back(std::make_unique<T[]>(kChunk));
        chunk_ = chunks_[last_].get();
    }

    std::vector<std::unique_ptr<T[]>> chunks_;
    T* chunk_ = nullptr;  // the chunk appends go to, null before the first
    size_t last_ = 0;     // its place among the chunks
    size_t used_ = 0;     // slots taken in it
    size_t size_ = 0;     // slots taken in all
};

}  // namespace ce

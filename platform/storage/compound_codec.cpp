/*
 * Reads a compound file's bytes into a tree of Elements and writes such a tree back, walking both
 * by recursion. Decoding puts libgsf over the bytes in memory and lets one Reader copy names and
 * streams out while it counts them against the limits. Both writers share writeChildren and differ
 * in what lies under libgsf's outfile: a memory output, or a stdio stream whose writes FileSink
 * carries to the File. Children are closed before their parent, and the outfile before the result
 * is judged.
 */
#include "platform/storage/compound_codec.h"

#include "platform/codepage/codepage.h"

#include <gsf/gsf.h>

#include <cerrno>
#include <cstdio>
#include <mutex>

namespace bau::stg {

namespace {

void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

// Holds one reference of a GObject and drops it with the scope.
template <class T>
class Ref {
public:
    explicit Ref(T* p) : p_(p) {}
    ~Ref() {
        if (p_) g_object_unref(p_);
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T* get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_;
};

struct Reader {
    std::size_t fileSize;
    std::size_t elements = 0;
    std::size_t bytes = 0;

    bool readStream(GsfInput* input, Bytes& data) {
        // The sign is tested before the size is cast to unsigned. For a file of 10,000 bytes, one
        // stream may claim up to 10,000 and the streams read so far up to 24,096 together.
        gsf_off_t size = gsf_input_size(input);
        // Stored bytes cannot exceed the file: a larger size is a lie.
        if (size < 0 || std::size_t(size) > fileSize || bytes + std::size_t(size) > fileSize * 2 + 4096)
            return false;
        bytes += std::size_t(size);
        data.resize(std::size_t(size));
        if (size == 0) return true;
        return gsf_input_read(input, std::size_t(size), data.data()) != nullptr;
    }

    bool readStorage(GsfInfile* dir, Element& into, int depth) {
        // The root is read at depth 1, so storages nested up to 63 levels below it pass and the
        // 64th is refused.
        if (depth > kMaxDepth) return false;
        int n = gsf_infile_num_children(dir);
        for (int i = 0; i < n; ++i) {
            if (++elements > kMaxElements) return false;
            const char* name = gsf_infile_name_by_index(dir, i);
            Ref<GsfInput> child(gsf_infile_child_by_index(dir, i));
            if (!child || !name) return false;
            Element e;
            e.name = utf8ToCp1252(name);
            // libgsf can hand out a stream as a GsfInfile too, so the type alone does not decide:
            // a stream gives -1 children, an empty storage 0.
            bool isDir = GSF_IS_INFILE(child.get()) && gsf_infile_num_children(GSF_INFILE(child.get())) >= 0;
            e.storage = isDir;
            if (isDir ? !readStorage(GSF_INFILE(child.get()), e, depth + 1) : !readStream(child.get(), e.data))
                return false;
            into.children.push_back(std::move(e));
        }
        return true;
    }
};

// A stdio stream whose writes go to the file layer's file, through a buffer
// large enough to keep the writes few; it keeps the first write the file
// refused, which libgsf may pass over.
class FileSink {
public:
    explicit FileSink(File& file) : file_(file) {
        cookie_io_functions_t io{};
        io.write = &FileSink::write;
        io.seek = &FileSink::seek;
        stream_ = ::fopencookie(this, "w+b", io);
        if (stream_) (void)::setvbuf(stream_, nullptr, _IOFBF, kBuffer);
    }
    ~FileSink() {
        if (stream_) (void)::fclose(stream_);
    }
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    FILE* stream() const { return stream_; }
    // Up to 1 MiB may still wait in the buffer, so a refusal can first show here; ferror also
    // catches a write that failed earlier.
    bool flush() { return ::fflush(stream_) == 0 && !::ferror(stream_); }
    const Status& failure() const { return failure_; }

private:
    static constexpr std::size_t kBuffer = std::size_t{1} << 20;

    static ssize_t write(void* cookie, const char* bytes, std::size_t size) {
        auto& self = *static_cast<FileSink*>(cookie);
        // After the first refusal nothing more goes to the file and at_ stands still, so failure_
        // keeps the first cause.
        if (self.failure_.ok()) self.failure_ = self.file_.writeAt(self.at_, std::string_view(bytes, size));
        // A refused write answers 0, never -1: the C library counts the
        // answer as bytes written, and -1 would send it reading past the
        // caller's buffer.
        if (!self.failure_.ok()) {
            errno = self.failure_.code == err::kDiskFull ? ENOSPC : EIO;
            return 0;
        }
        self.at_ += int64_t(size);
        return ssize_t(size);
    }

    static int seek(void* cookie, off64_t* offset, int whence) {
        auto& self = *static_cast<FileSink*>(cookie);
        int64_t base = 0;
        if (whence == SEEK_CUR) base = self.at_;
        // The end is asked of the file: with 512 bytes in it, SEEK_END and -12 give position 500.
        // A seek only moves at_, and stdio needs the new position back in offset.
        if (whence == SEEK_END && !self.file_.size(base).ok()) return -1;
        if (base + *offset < 0) return -1;
        self.at_ = base + *offset;
        *offset = self.at_;
        return 0;
    }

    File& file_;
    FILE* stream_ = nullptr;
    int64_t at_ = 0;
    Status failure_;
};

bool writeChildren(GsfOutfile* dir, const Element& from) {
    for (const Element& e : from.children) {
        std::string name = cp1252ToUtf8(e.name);
        Ref<GsfOutput> child(gsf_outfile_new_child(dir, name.c_str(), e.storage));
        if (!child) return false;
        bool ok = e.storage ? writeChildren(GSF_OUTFILE(child.get()), e)
                            : e.data.empty() || gsf_output_write(child.get(), e.data.size(), e.data.data());
        // Closing comes before && ok so that a child whose write failed is closed too.
        ok = gsf_output_close(child.get()) && ok;
        if (!ok) return false;
    }
    return true;
}

}  // namespace

int32_t decodeCompound(std::string_view file, Element& root) {
    initialiseOnce();
    root = Element{};
    root.storage = true;
    if (file.empty()) return kInvalidHeader;
    // FALSE leaves the bytes with the caller: libgsf reads them in place, so file must stay valid
    // until the tree has been copied out.
    Ref<GsfInput> input(gsf_input_memory_new(reinterpret_cast<const guint8*>(file.data()), gsf_off_t(file.size()), FALSE));
    if (!input) return kInsufficientMemory;
    GError* error = nullptr;
    Ref<GsfInfile> ole(gsf_infile_msole_new(input.get(), &error));
    if (error) g_error_free(error);
    if (!ole) return kInvalidHeader;
    Reader reader{file.size()};
    if (!reader.readStorage(ole.get(), root, 1)) {
        root.children.clear();
        return kInvalidHeader;
    }
    return 0;
}

int32_t writeCompound(const Element& root, File& file) {
    initialiseOnce();
    // Declared before out, so it is destroyed after it; TRUE below keeps libgsf from closing the
    // stream, which sink still flushes and closes.
    FileSink sink(file);
    if (!sink.stream()) return kInsufficientMemory;
    Ref<GsfOutput> out(gsf_output_stdio_new_FILE("store", sink.stream(), TRUE));
    if (!out) return kInsufficientMemory;
    bool ok;
    {
        Ref<GsfOutfile> ole(gsf_outfile_msole_new(out.get()));
        if (!ole) return kInsufficientMemory;
        ok = writeChildren(ole.get(), root);
        ok = gsf_output_close(GSF_OUTPUT(ole.get())) && ok;
        ok = gsf_output_error(GSF_OUTPUT(ole.get())) == nullptr && ok;
    }
    // The outfile closes its sink with itself; a sink still open is closed here.
    if (!gsf_output_is_closed(out.get())) ok = gsf_output_close(out.get()) && ok;
    // libgsf may report success over a write the system refused: its
    // sink's error and the stream's own record of every write decide.
    ok = gsf_output_error(out.get()) == nullptr && ok;
    ok = sink.flush() && ok;
    // The file's own refusal comes first, since it tells a full disk from other faults where
    // kWriteFault cannot.
    if (!sink.failure().ok()) return storageErrorOf(sink.failure(), true);
    return ok ? 0 : kWriteFault;
}

int32_t encodeCompound(const Element& root, Bytes& file) {
    initialiseOnce();
    Ref<GsfOutput> sink(gsf_output_memory_new());
    if (!sink) return kInsufficientMemory;
    bool ok;
    {
        Ref<GsfOutfile> ole(gsf_outfile_msole_new(sink.get()));
        if (!ole) return kInsufficientMemory;
        ok = writeChildren(ole.get(), root);
        ok = gsf_output_close(GSF_OUTPUT(ole.get())) && ok;
    }
    if (!ok) return kWriteFault;
    const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.get()));
    gsf_off_t size = gsf_output_size(sink.get());
    // The bytes belong to sink and go with it, hence the copy; on an error above, file is left as
    // it was.
    file.assign(bytes, bytes + size);
    return 0;
}

}  // namespace bau::stg

// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

// libgcab first: its GLib headers must be read before any header that could bring Qt's macros in.
#include <libgcab.h>

#include "data/Cabinet.h"

#include <exception>
#include <memory>

namespace Cabinet {

namespace {

template <typename T> struct GUnref {
    void operator()(T* p) const {
        if (p) {
            g_object_unref(p);
        }
    }
};
template <typename T> using GPtr = std::unique_ptr<T, GUnref<T>>;

// The usual file-system failures in the user's words; anything else keeps GLib's own text.
const char* frenchIoError(const GError* err) {
    if (!err || err->domain != G_IO_ERROR) {
        return nullptr;
    }
    switch (err->code) {
    case G_IO_ERROR_NO_SPACE:
        return "plus de place sur le disque";
    case G_IO_ERROR_PERMISSION_DENIED:
        return "accès refusé";
    case G_IO_ERROR_NOT_FOUND:
        return "fichier ou dossier introuvable";
    case G_IO_ERROR_READ_ONLY:
        return "disque en lecture seule";
    case G_IO_ERROR_IS_DIRECTORY:
        return "un dossier porte ce nom";
    case G_IO_ERROR_EXISTS:
        return "le fichier existe déjà";
    case G_IO_ERROR_CANCELLED:
        return "opération interrompue";
    default:
        return nullptr;
    }
}

// An error of the file system is told apart from one of the archive's contents (a bad checksum, a
// truncated block), which libgcab reports in its own domain.
Failure kindOf(const GError* err, Failure otherwise) {
    if (err && err->domain == G_IO_ERROR) {
        switch (err->code) {
        case G_IO_ERROR_NO_SPACE:
            return Failure::DiskFull;
        case G_IO_ERROR_CANCELLED:
            return Failure::Cancelled;
        case G_IO_ERROR_PERMISSION_DENIED:
        case G_IO_ERROR_READ_ONLY:
        case G_IO_ERROR_NOT_FOUND:
        case G_IO_ERROR_IS_DIRECTORY:
        case G_IO_ERROR_EXISTS:
            return Failure::Io;
        default:
            break;
        }
    }
    return otherwise;
}

void takeError(GError*& err, Error* error, Failure otherwise, const char* fallback) {
    if (error) {
        const char* french = frenchIoError(err);
        error->kind = kindOf(err, otherwise);
        error->text = french ? french : (err && err->message ? err->message : fallback);
    }
    g_clear_error(&err);
}

void setError(Error* error, Failure kind, const std::string& text) {
    if (error) {
        error->kind = kind;
        error->text = text;
    }
}

// Opens and reads the archive's directory; the stream must outlive the cabinet's use.
bool load(const std::string& cabPath, GPtr<GCabCabinet>& cab, GPtr<GFileInputStream>& stream, Error* error) {
    GError* err = nullptr;
    GPtr<GFile> file(g_file_new_for_path(cabPath.c_str()));
    stream.reset(g_file_read(file.get(), nullptr, &err));
    if (!stream) {
        takeError(err, error, Failure::Io, "cannot open the archive");
        return false;
    }
    cab.reset(gcab_cabinet_new());
    if (!gcab_cabinet_load(cab.get(), G_INPUT_STREAM(stream.get()), nullptr, &err)) {
        // A directory that cannot be read is a damaged (or foreign) file, unless reading itself failed.
        takeError(err, error, Failure::Damaged, "not a cabinet archive");
        return false;
    }
    return true;
}

struct WriteState {
    const EntryCallback* onEntry = nullptr;
    int index = 0;
    std::exception_ptr failure;
};

gboolean writeCallback(GCabFile* file, gpointer data) {
    auto* st = static_cast<WriteState*>(data);
    // Nothing may unwind through libgcab's C frames: keep the exception for after the write.
    if (!st->failure && st->onEntry && *st->onEntry) {
        try {
            (*st->onEntry)(gcab_file_get_name(file), st->index);
        } catch (...) {
            st->failure = std::current_exception();
        }
    }
    ++st->index;
    return TRUE;
}

} // namespace

// An output stream that passes every write to the archive file and tells how far the archive has
// grown, so that a long backup shows its progress and can be stopped between two blocks.
struct CountingStream {
    GOutputStream parent;
    GOutputStream* base;
    std::uint64_t written;
    const BytesCallback* onBytes;
    std::exception_ptr* failure;
};
struct CountingStreamClass {
    GOutputStreamClass parent_class;
};

static void counting_stream_seekable_init(GSeekableIface* iface);
G_DEFINE_TYPE_WITH_CODE(CountingStream, counting_stream, G_TYPE_OUTPUT_STREAM,
                        G_IMPLEMENT_INTERFACE(G_TYPE_SEEKABLE, counting_stream_seekable_init))

static gssize counting_write(GOutputStream* stream, const void* buffer, gsize count, GCancellable* cancellable,
                             GError** error) {
    auto* self = reinterpret_cast<CountingStream*>(stream);
    const gssize n = g_output_stream_write(self->base, buffer, count, cancellable, error);
    if (n > 0) {
        self->written += std::uint64_t(n);
        bool go = true;
        if (self->onBytes && *self->onBytes) {
            try {
                go = (*self->onBytes)(self->written);
            } catch (...) {
                *self->failure = std::current_exception();
                go = false;
            }
        }
        if (!go) {
            g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_CANCELLED, "cancelled");
            return -1;
        }
    }
    return n;
}

static gboolean counting_flush(GOutputStream* stream, GCancellable* cancellable, GError** error) {
    return g_output_stream_flush(reinterpret_cast<CountingStream*>(stream)->base, cancellable, error);
}

static gboolean counting_close(GOutputStream* stream, GCancellable* cancellable, GError** error) {
    return g_output_stream_close(reinterpret_cast<CountingStream*>(stream)->base, cancellable, error);
}

static void counting_stream_finalize(GObject* object) {
    auto* self = reinterpret_cast<CountingStream*>(object);
    g_clear_object(&self->base);
    G_OBJECT_CLASS(counting_stream_parent_class)->finalize(object);
}

static void counting_stream_class_init(CountingStreamClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = counting_stream_finalize;
    GOutputStreamClass* out = G_OUTPUT_STREAM_CLASS(klass);
    out->write_fn = counting_write;
    out->flush = counting_flush;
    out->close_fn = counting_close;
}

static void counting_stream_init(CountingStream* self) {
    self->base = nullptr;
    self->written = 0;
    self->onBytes = nullptr;
    self->failure = nullptr;
}

static goffset counting_tell(GSeekable* s) {
    return g_seekable_tell(G_SEEKABLE(reinterpret_cast<CountingStream*>(s)->base));
}
static gboolean counting_can_seek(GSeekable* s) {
    return g_seekable_can_seek(G_SEEKABLE(reinterpret_cast<CountingStream*>(s)->base));
}
static gboolean counting_seek(GSeekable* s, goffset offset, GSeekType type, GCancellable* c, GError** e) {
    return g_seekable_seek(G_SEEKABLE(reinterpret_cast<CountingStream*>(s)->base), offset, type, c, e);
}
static gboolean counting_can_truncate(GSeekable*) { return FALSE; }
static gboolean counting_truncate(GSeekable*, goffset, GCancellable*, GError** e) {
    g_set_error_literal(e, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED, "truncate not supported");
    return FALSE;
}

static void counting_stream_seekable_init(GSeekableIface* iface) {
    iface->tell = counting_tell;
    iface->can_seek = counting_can_seek;
    iface->seek = counting_seek;
    iface->can_truncate = counting_can_truncate;
    iface->truncate_fn = counting_truncate;
}

std::string bareName(const std::string& storedName) {
    const std::size_t cut = storedName.find_last_of("/\\");
    std::string bare = cut == std::string::npos ? storedName : storedName.substr(cut + 1);
    if (bare == "." || bare == "..") {
        bare.clear();
    }
    return bare;
}

bool write(const std::string& cabPath, const std::vector<Entry>& entries, const EntryCallback& onEntry,
           Error* error, const BytesCallback& onBytes) {
    GError* err = nullptr;
    GPtr<GCabCabinet> cab(gcab_cabinet_new());
    GPtr<GCabFolder> folder(gcab_folder_new(GCAB_COMPRESSION_MSZIP));
    for (const Entry& e : entries) {
        GPtr<GFile> source(g_file_new_for_path(e.sourcePath.c_str()));
        GPtr<GCabFile> file(gcab_file_new_with_file(e.name.c_str(), source.get()));
        if (!gcab_folder_add_file(folder.get(), file.get(), FALSE, nullptr, &err)) {
            takeError(err, error, Failure::Io, "cannot add the file");
            if (error) {
                error->text = e.name + ": " + error->text;
            }
            return false;
        }
    }
    if (!gcab_cabinet_add_folder(cab.get(), folder.get(), &err)) {
        takeError(err, error, Failure::Io, "cannot build the archive");
        return false;
    }

    // A fresh file, written in place: the caller renames it over the real target once it is complete.
    GPtr<GFile> target(g_file_new_for_path(cabPath.c_str()));
    g_file_delete(target.get(), nullptr, nullptr);
    GFileOutputStream* fileOut = g_file_create(target.get(), G_FILE_CREATE_PRIVATE, nullptr, &err);
    if (!fileOut) {
        takeError(err, error, Failure::Io, "cannot create the archive");
        return false;
    }
    std::exception_ptr callbackFailure;
    GPtr<CountingStream> out(static_cast<CountingStream*>(g_object_new(counting_stream_get_type(), nullptr)));
    out->base = G_OUTPUT_STREAM(fileOut); // owned by the counting stream from here on
    out->onBytes = &onBytes;
    out->failure = &callbackFailure;

    WriteState st;
    st.onEntry = &onEntry;
    const gboolean written = gcab_cabinet_write_simple(cab.get(), G_OUTPUT_STREAM(out.get()), writeCallback,
                                                       &st, nullptr, &err);
    const auto dropTarget = [&] {
        g_output_stream_close(G_OUTPUT_STREAM(out.get()), nullptr, nullptr);
        g_file_delete(target.get(), nullptr, nullptr);
    };
    if (!written || st.failure || callbackFailure) {
        takeError(err, error, Failure::Io, "cannot write the archive");
        dropTarget();
        if (st.failure) {
            std::rethrow_exception(st.failure);
        }
        if (callbackFailure) {
            std::rethrow_exception(callbackFailure);
        }
        return false;
    }
    if (!g_output_stream_close(G_OUTPUT_STREAM(out.get()), nullptr, &err)) {
        takeError(err, error, Failure::Io, "cannot close the archive");
        g_file_delete(target.get(), nullptr, nullptr);
        return false;
    }
    return true;
}

bool list(const std::string& cabPath, std::vector<Stored>* stored, Error* error) {
    GPtr<GCabCabinet> cab;
    GPtr<GFileInputStream> stream;
    if (!load(cabPath, cab, stream, error)) {
        return false;
    }
    GPtrArray* folders = gcab_cabinet_get_folders(cab.get());
    for (guint i = 0; i < folders->len; ++i) {
        auto* folder = static_cast<GCabFolder*>(g_ptr_array_index(folders, i));
        GSList* files = gcab_folder_get_files(folder);
        for (GSList* f = files; f; f = f->next) {
            auto* file = static_cast<GCabFile*>(f->data);
            if (stored) {
                stored->push_back({gcab_file_get_name(file), gcab_file_get_size(file)});
            }
        }
        g_slist_free(files);
    }
    return true;
}

namespace {

struct ExtractState {
    const std::set<std::string>* wanted = nullptr;
    std::set<std::string> taken;
    const std::function<bool()>* keepGoing = nullptr;
    GCancellable* cancellable = nullptr;
};

gboolean extractCallback(GCabFile* file, gpointer data) {
    auto* st = static_cast<ExtractState*>(data);
    if (st->keepGoing && *st->keepGoing) {
        bool go = false;
        try {
            go = (*st->keepGoing)();
        } catch (...) {
        }
        if (!go) {
            g_cancellable_cancel(st->cancellable);
            return FALSE;
        }
    }
    const std::string stored = gcab_file_get_name(file);
    const std::string bare = bareName(stored);
    if (!st->wanted->count(stored) || bare.empty() || !st->taken.insert(bare).second) {
        return FALSE; // skipped, nothing written
    }
    gcab_file_set_extract_name(file, bare.c_str());
    return TRUE;
}

} // namespace

bool extract(const std::string& cabPath, const std::string& dir, const std::set<std::string>& wanted,
             Error* error, const std::function<bool()>& keepGoing) {
    GPtr<GCabCabinet> cab;
    GPtr<GFileInputStream> stream;
    if (!load(cabPath, cab, stream, error)) {
        return false;
    }
    GError* err = nullptr;
    GPtr<GFile> target(g_file_new_for_path(dir.c_str()));
    GPtr<GCancellable> cancellable(g_cancellable_new());
    ExtractState st;
    st.wanted = &wanted;
    st.keepGoing = &keepGoing;
    st.cancellable = cancellable.get();
    if (!gcab_cabinet_extract(cab.get(), target.get(), extractCallback, nullptr, &st, cancellable.get(), &err)) {
        takeError(err, error, Failure::Damaged, "cannot extract the archive");
        return false;
    }
    if (g_cancellable_is_cancelled(cancellable.get())) {
        setError(error, Failure::Cancelled, "opération interrompue");
        return false;
    }
    return true;
}

} // namespace Cabinet

// libgcab first: its GLib headers must be read before any header that could bring Qt's macros in.
#include <libgcab.h>

#include "data/Cabinet.h"

#include <exception>
#include <memory>
#include <set>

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
    default:
        return nullptr;
    }
}

std::string takeError(GError*& err, const char* fallback) {
    const char* french = frenchIoError(err);
    std::string text = french ? french : (err && err->message ? err->message : fallback);
    g_clear_error(&err);
    return text;
}

void setError(std::string* error, const std::string& text) {
    if (error) {
        *error = text;
    }
}

// Opens and reads the archive's directory; the stream must outlive the cabinet's use.
bool load(const std::string& cabPath, GPtr<GCabCabinet>& cab, GPtr<GFileInputStream>& stream,
          std::string* error) {
    GError* err = nullptr;
    GPtr<GFile> file(g_file_new_for_path(cabPath.c_str()));
    stream.reset(g_file_read(file.get(), nullptr, &err));
    if (!stream) {
        setError(error, takeError(err, "cannot open the archive"));
        return false;
    }
    cab.reset(gcab_cabinet_new());
    if (!gcab_cabinet_load(cab.get(), G_INPUT_STREAM(stream.get()), nullptr, &err)) {
        setError(error, takeError(err, "not a cabinet archive"));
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

struct ExtractState {
    std::set<std::string> taken;
    std::vector<std::string>* extracted = nullptr;
};

gboolean extractCallback(GCabFile* file, gpointer data) {
    auto* st = static_cast<ExtractState*>(data);
    const std::string bare = bareName(gcab_file_get_name(file));
    if (bare.empty() || !st->taken.insert(bare).second) {
        return FALSE; // skipped
    }
    gcab_file_set_extract_name(file, bare.c_str());
    if (st->extracted) {
        st->extracted->push_back(bare);
    }
    return TRUE;
}

} // namespace

std::string bareName(const std::string& storedName) {
    const std::size_t cut = storedName.find_last_of("/\\");
    std::string bare = cut == std::string::npos ? storedName : storedName.substr(cut + 1);
    if (bare == "." || bare == "..") {
        bare.clear();
    }
    return bare;
}

bool write(const std::string& cabPath, const std::vector<Entry>& entries, const EntryCallback& onEntry,
           std::string* error) {
    GError* err = nullptr;
    GPtr<GCabCabinet> cab(gcab_cabinet_new());
    GPtr<GCabFolder> folder(gcab_folder_new(GCAB_COMPRESSION_MSZIP));
    for (const Entry& e : entries) {
        GPtr<GFile> source(g_file_new_for_path(e.sourcePath.c_str()));
        GPtr<GCabFile> file(gcab_file_new_with_file(e.name.c_str(), source.get()));
        if (!gcab_folder_add_file(folder.get(), file.get(), FALSE, nullptr, &err)) {
            setError(error, e.name + ": " + takeError(err, "cannot add the file"));
            return false;
        }
    }
    if (!gcab_cabinet_add_folder(cab.get(), folder.get(), &err)) {
        setError(error, takeError(err, "cannot build the archive"));
        return false;
    }

    // A fresh file, written in place: the caller renames it over the real target once it is complete.
    GPtr<GFile> target(g_file_new_for_path(cabPath.c_str()));
    g_file_delete(target.get(), nullptr, nullptr);
    GPtr<GFileOutputStream> out(g_file_create(target.get(), G_FILE_CREATE_NONE, nullptr, &err));
    if (!out) {
        setError(error, takeError(err, "cannot create the archive"));
        return false;
    }
    WriteState st;
    st.onEntry = &onEntry;
    const gboolean written =
        gcab_cabinet_write_simple(cab.get(), G_OUTPUT_STREAM(out.get()), writeCallback, &st, nullptr, &err);
    if (!written || st.failure) {
        std::string text = takeError(err, "cannot write the archive");
        g_output_stream_close(G_OUTPUT_STREAM(out.get()), nullptr, nullptr);
        g_file_delete(target.get(), nullptr, nullptr);
        if (st.failure) {
            std::rethrow_exception(st.failure);
        }
        setError(error, text);
        return false;
    }
    if (!g_output_stream_close(G_OUTPUT_STREAM(out.get()), nullptr, &err)) {
        setError(error, takeError(err, "cannot close the archive"));
        g_file_delete(target.get(), nullptr, nullptr);
        return false;
    }
    return true;
}

bool list(const std::string& cabPath, std::vector<std::string>* names, std::string* error) {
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
            if (names) {
                names->push_back(gcab_file_get_name(static_cast<GCabFile*>(f->data)));
            }
        }
        g_slist_free(files);
    }
    return true;
}

bool extract(const std::string& cabPath, const std::string& dir, std::vector<std::string>* extracted,
             std::string* error) {
    GPtr<GCabCabinet> cab;
    GPtr<GFileInputStream> stream;
    if (!load(cabPath, cab, stream, error)) {
        return false;
    }
    GError* err = nullptr;
    GPtr<GFile> target(g_file_new_for_path(dir.c_str()));
    ExtractState st;
    st.extracted = extracted;
    if (!gcab_cabinet_extract(cab.get(), target.get(), extractCallback, nullptr, &st, nullptr, &err)) {
        setError(error, takeError(err, "cannot extract the archive"));
        return false;
    }
    return true;
}

} // namespace Cabinet

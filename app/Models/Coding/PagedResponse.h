/*
 * Reads and writes a page of any record type, given that record's own reader or writer.
 * pagedReader wraps readPagedResponse for callers that hold a bare JSON value: it builds the
 * JsonObjectReader on that value, with the same options and path, and passes the element reader
 * on.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "Models/Coding/JsonObjectReader.h"
#include "Models/Coding/JsonObjectWriter.h"

// One page of a list reply. Both members are required: a page without "list" or "total", or with
// one broken element, does not read at all.
template <class T>
struct PagedResponse {
    std::vector<T> list;
    int64_t total = 0;
};

template <class T>
Decoded<PagedResponse<T>> readPagedResponse(JsonObjectReader& r, RecordReader<T> readElement) {
    PagedResponse<T> page;
    r.required("list", page.list, readElement);
    r.required("total", page.total);
    return r.finish(std::move(page));
}

template <class T>
void writePagedResponse(JsonObjectWriter& w, const PagedResponse<T>& page, RecordWriter<T> writeElement) {
    // An empty page still writes "list" as [], because the writer begins the list before its loop;
    // the required read needs that key.
    w.always("list", page.list, writeElement);
    w.always("total", page.total);
}

template <class T>
ValueReader<PagedResponse<T>> pagedReader(RecordReader<T> readElement) {
    // The element reader is captured by value, since the returned reader outlives this call's
    // parameter.
    return ValueReader<PagedResponse<T>>([readElement](const nlohmann::json& value, const DecodeOptions& options,
                                                       const std::string& path) -> Decoded<PagedResponse<T>> {
        // Checked before a reader is built on the value, so an array, for instance, fails as a
        // type mismatch at this path with the kind found.
        if (!jsonkind::isObject(value))
            return std::unexpected(DecodeError{DecodeError::Kind::typeMismatch, path,
                                               std::string("expected an object, found ") + jsonkind::kindName(value)});
        JsonObjectReader reader(value, options, path);
        return readPagedResponse(reader, readElement);
    });
}

// The path part of a request-target, decoded into the Document path that
// routing and the extensions see. This is where a request is stopped from
// naming anything outside the document root by its spelling: every segment
// is decoded once, and ".." (plain or encoded), an encoded "/" and an
// encoded NUL refuse the request. Symbolic links are the document root's
// business (document_root.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvel {

// The part of the request-target before "?" (the whole target without one).
std::string_view TargetPath(std::string_view Target);
// The part after the first "?", empty without one.
std::string_view TargetQuery(std::string_view Target);

// "/a/%7Euser/./x.html" gives "/a/~user/x.html"; empty and "." segments
// drop out; a trailing "/" stays. Nothing when the path does not start
// with "/", holds a bad escape, or a segment is ".." or decodes to one
// holding "/" or NUL.
std::optional<std::string> DecodeDocumentPath(std::string_view Path);

// The texts a redirect's Location is built from, so that nothing the client
// sent reaches a response header unencoded: a decoded Document path with
// every byte outside the path's own characters percent-encoded, and a raw
// query with every byte a URI may not hold encoded (escapes already there
// stay as they were).
std::string EncodeDocumentPath(std::string_view Document);
std::string EncodeQueryText(std::string_view Query);

}  // namespace tarvel

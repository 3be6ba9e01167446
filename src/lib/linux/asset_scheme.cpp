/*
 * Answers every request the web view makes on the app scheme. on_scheme_request hands each request
 * to serve, which takes the asset path from the address and tries the host extension's asset hook
 * first, then the compiled-in table. It finishes the request either with the content and its
 * headers or with a not-found error. Any exception becomes that same error, so the request is
 * still finished.
 */
#include "linux/asset_scheme.h"

#include <libsoup/soup.h>

#include <exception>
#include <string>

#include "core/app_origin.h"
#include "core/content_policy.h"
#include "core/mime_type.h"
#include "linux/host_extensions.h"

namespace qw::linux_host {
namespace {

void finish_not_found(WebKitURISchemeRequest* request, const std::string& message) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void finish_with_content(WebKitURISchemeRequest* request, std::string content, std::string_view mime_type) {
  // The text moves to the heap so the stream reads it without a copy. The free function deletes it
  // once the last holder of the GBytes lets go.
  auto* owned = new std::string(std::move(content));
  GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                             [](gpointer data) { delete static_cast<std::string*>(data); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  const std::string type(mime_type);
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  // The header map replaces every header, the content type included: it must be in it,
  // or module scripts and style sheets are refused.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  soup_message_headers_append(headers, "Content-Security-Policy", app_content_security_policy().c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  webkit_uri_scheme_request_finish_with_response(request, response);
  // Only this function's own references are dropped here; the text lives on until the GBytes
  // itself is freed.
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

void serve(WebKitURISchemeRequest* request, const AssetTable& assets) {
  const std::string uri = webkit_uri_scheme_request_get_uri(request);
  const std::string_view path = app_uri_asset_path(uri);
  if (path.empty()) return finish_not_found(request, "not an app address: " + uri);
  // An extension's asset wins over a compiled-in one at the same path, and it is always served as
  // application/octet-stream.
  if (const auto extra_asset = host_extensions().asset) {
    if (auto extra = extra_asset(path)) return finish_with_content(request, std::move(*extra), "application/octet-stream");
  }
  const Asset* asset = find_asset(assets, path);
  if (!asset) return finish_not_found(request, "no such asset: " + std::string(path));
  auto content = asset_content(*asset);
  if (!content.ok()) return finish_not_found(request, content.error());
  finish_with_content(request, std::move(content.value()), mime_type_for_path(path));
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  try {
    serve(request, *static_cast<const AssetTable*>(data));
  } catch (const std::exception& error) {
    finish_not_found(request, error.what());
  }
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, const AssetTable& assets) {
  const std::string scheme(app_scheme);
  // GLib's user data is not const, but the table is only read. With no destroy function the table
  // is never freed here, which is why it must outlive the context.
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_scheme_request,
                                         const_cast<AssetTable*>(&assets), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace qw::linux_host

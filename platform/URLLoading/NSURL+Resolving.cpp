/*
 * Resolves a reference by setting two URLs in turn on one libcurl handle: the base first, then the
 * reference, which curl reads relative to what is already there.
 */
#include "platform/URLLoading/NSURL+Resolving.h"

#include <curl/curl.h>

#include <memory>

#include "platform/Foundation/NSString.h"

Ref<NSURL> NSURL_Resolving::URLWithString_relativeToURL(NSString* reference, NSURL* baseURL) {
    if (!reference)
        return nullptr;
    if (!baseURL)
        return NSURL::URLWithString(reference);
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), curl_url_cleanup);
    if (!url)
        return nullptr;
    const unsigned flags = CURLU_NON_SUPPORT_SCHEME;
    // The order matters: with a base path of /a/b, the reference c gives /a/c.
    if (curl_url_set(url.get(), CURLUPART_URL, baseURL->absoluteString()->UTF8String().c_str(), flags) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_URL, reference->UTF8String().c_str(), flags) != CURLUE_OK)
        return nullptr;
    char* resolved = nullptr;
    if (curl_url_get(url.get(), CURLUPART_URL, &resolved, flags) != CURLUE_OK)
        return nullptr;
    // curl allocated the string, so it is freed only once the NSURL has been built from it.
    Ref<NSURL> answer = NSURL::URLWithString(NSString::stringWithUTF8String(resolved));
    curl_free(resolved);
    return answer;
}

# Writes the service worker of the site with the build's version in it: a digest of the files it
# keeps, so that a changed program, content or page makes a new worker and a new cache.
# cmake -DSITE=DIR -DTEMPLATE=FILE -P web_version.cmake
set(digests "")
foreach(file index.html page.js page.css manifest.webmanifest icon-192.png icon-512.png
        tiltrace.js tiltrace.wasm tiltrace.data)
  file(SHA256 "${SITE}/${file}" digest)
  string(APPEND digests "${digest}")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING "${version}" 0 16 TILTRACE_BUILD_VERSION)
configure_file("${TEMPLATE}" "${SITE}/service-worker.js" @ONLY)

# One place for the language level, warnings and the strict Qt string flags: every
# conversion between bytes and text has to name its encoding.
add_library(cartelix_common INTERFACE)
target_compile_features(cartelix_common INTERFACE cxx_std_20)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(cartelix_common INTERFACE
        -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Wunused -Woverloaded-virtual
        -Wnull-dereference -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
    if(CARTELIX_WERROR)
        target_compile_options(cartelix_common INTERFACE -Werror)
    endif()
elseif(MSVC)
    target_compile_options(cartelix_common INTERFACE /W4 /permissive- /utf-8 /Zc:__cplusplus)
    if(CARTELIX_WERROR)
        target_compile_options(cartelix_common INTERFACE /WX)
    endif()
endif()
target_compile_definitions(cartelix_common INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_FOREACH
    QT_STRICT_ITERATORS
    QT_DISABLE_DEPRECATED_UP_TO=0x060400)

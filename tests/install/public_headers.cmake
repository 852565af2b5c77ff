# Splits the engine's headers (paths relative to the source directory) into the public ones, which are installed
# and listed in the umbrella, and the internal ones, which live under a layer's internal/ folder. The umbrella
# itself is in neither list.
function(qx_engine_headers source_dir public_var internal_var)
    file(GLOB_RECURSE headers RELATIVE ${source_dir} ${source_dir}/engine/*.h ${source_dir}/engine/*.inl)
    set(public "")
    set(internal "")
    foreach(h ${headers})
        if(h MATCHES "/internal/")
            list(APPEND internal ${h})
        elseif(NOT h STREQUAL "engine/qorvath.h")
            list(APPEND public ${h})
        endif()
    endforeach()
    list(SORT public)
    set(${public_var} ${public} PARENT_SCOPE)
    set(${internal_var} ${internal} PARENT_SCOPE)
endfunction()

# The rules of scripts/check-layers (which describes them and feeds this its
# input). Variables: subsystems, the top-level directories of our code;
# libraries, those that build a library; checked, the libraries whose
# includes are checked. Input: the path of every file of the checked
# libraries, a line "--", then "<path>:<line>:<text>" for every quoted include
# with a folder in it. Reads each library's CMakeLists.txt itself.

BEGIN {
    split(subsystems, subsystem, " ")
    for (i in subsystem) {
        is_known[subsystem[i]] = 1
    }
    count = split(libraries, library, " ")
    for (i = 1; i <= count; i++) {
        is_library[library[i]] = 1
    }
    for (i = 1; i <= count; i++) {
        read_cmakelists(library[i])
    }
    link_through_deps()
    split(checked, checked_library, " ")
    for (i in checked_library) {
        is_checked[checked_library[i]] = 1
    }
}

!listed_files && $0 == "--" {
    listed_files = 1
    next
}

!listed_files {
    path = $0
    lib = top_of(path)
    folder = folder_of(path)
    if (!((lib, folder) in present)) {
        present[lib, folder] = path
    }
    next
}

{
    check_include($0)
}

END {
    for (i = 1; i <= count; i++) {
        if (library[i] in is_checked && library[i] in entries) {
            check_folders_listed(library[i])
        }
    }
    if (errors) {
        printf "%d broken layer rules (%d includes checked)\n", errors, includes
        exit 1
    }
    printf "%d includes of %s keep to their layers\n", includes, checked
}

function fail(message) {
    print message
    errors++
}

function trim(text) {
    gsub(/^ +| +$/, "", text)
    return text
}

function top_of(path) {
    return substr(path, 1, index(path, "/") - 1)
}

# The folder a path lies in, below its library; the files directly in the
# library's directory go by the library's own name.
function folder_of(path,    part, depth) {
    depth = split(path, part, "/")
    return depth > 2 ? part[2] : part[1]
}

# Reads the library's DEPS from its faceoff_library call and its layer
# comment: the first run of entry lines in the comment the file opens with.
function read_cmakelists(lib,    file, line, number, opening, call, calling, listing) {
    file = lib "/CMakeLists.txt"
    opening = 1
    listing = "before"
    while ((getline line < file) > 0) {
        number++
        if (line !~ /^#/) {
            opening = 0
        }
        if (opening && listing != "after") {
            if (line ~ /^#   [^ ]/) {
                start_entry(lib, substr(line, 5), number)
                listing = "in"
            } else if (line ~ /^#    +[^ ]/ && listing == "in") {
                sub(/^# +/, "", line)
                entry_text[lib, entries[lib]] = entry_text[lib, entries[lib]] " " line
            } else if (listing == "in") {
                listing = "after"
            }
        }
        if (line ~ /^faceoff_library\(/) {
            calling = 1
        }
        if (calling) {
            call = call " " line
            calling = line !~ /\)/
        }
    }
    close(file)
    read_deps(lib, call)
    if (lib in entries) {
        read_entries(lib)
    }
}

function start_entry(lib, head, number,    e) {
    e = ++entries[lib]
    entry_line[lib, e] = number
    if (match(head, /  +/)) {
        entry_names[lib, e] = substr(head, 1, RSTART - 1)
        entry_text[lib, e] = substr(head, RSTART + RLENGTH)
    } else {
        entry_names[lib, e] = head
        entry_text[lib, e] = ""
    }
}

function read_deps(lib, call,    word, words, i) {
    sub(/^ *faceoff_library\(/, "", call)
    sub(/\).*/, "", call)
    words = split(call, word, /[ \t]+/)
    for (i = 1; i <= words; i++) {
        if (word[i] in is_library && word[i] != lib) {
            reach[lib, word[i]] = 1
        }
    }
}

# A library reaches what it links and what those link in turn.
function link_through_deps(    changed, a, b, c, i, j, k) {
    do {
        changed = 0
        for (i = 1; i <= count; i++) {
            a = library[i]
            for (j = 1; j <= count; j++) {
                b = library[j]
                if (!((a, b) in reach)) {
                    continue
                }
                for (k = 1; k <= count; k++) {
                    c = library[k]
                    if ((b, c) in reach && !((a, c) in reach)) {
                        reach[a, c] = 1
                        changed = 1
                    }
                }
            }
        }
    } while (changed)
    for (i = 1; i <= count; i++) {
        a = library[i]
        reach_list[a] = ""
        for (j = 1; j <= count; j++) {
            if ((a, library[j]) in reach) {
                reach_list[a] = reach_list[a] (reach_list[a] == "" ? "" : ", ") library[j]
            }
        }
        if (reach_list[a] == "") {
            reach_list[a] = "none"
        }
    }
}

# Gives every listed folder the number of its entry, then turns each entry's
# folders after its last ";" into what its folders may include.
function read_entries(lib,    e, name, names, i, where) {
    for (e = 1; e <= entries[lib]; e++) {
        where = lib "/CMakeLists.txt:" entry_line[lib, e]
        names = split(entry_names[lib, e], name, /, */)
        for (i = 1; i <= names; i++) {
            if (name[i] !~ /^[a-z0-9_]+$/) {
                fail(where ": layer entry \"" entry_names[lib, e] "\" does not start with folder names, comma-separated, then two spaces")
                break
            } else if ((lib, name[i]) in level) {
                fail(where ": layer entry lists " name[i] " a second time")
            } else {
                level[lib, name[i]] = e
            }
        }
    }
    for (e = 1; e <= entries[lib]; e++) {
        read_allowed(lib, e)
    }
}

function read_allowed(lib, e,    text, cut, at, item, items, i, lower, where) {
    text = entry_text[lib, e]
    named[lib, e] = "none"
    cut = 0
    while ((at = index(substr(text, cut + 1), ";")) > 0) {
        cut += at
    }
    if (!cut) {
        return
    }
    where = lib "/CMakeLists.txt:" entry_line[lib, e]
    text = substr(text, cut + 1)
    named[lib, e] = trim(text)
    gsub(/ and /, ",", text)
    items = split(text, item, ",")
    for (i = 1; i <= items; i++) {
        item[i] = trim(item[i])
        if (item[i] == "" || item[i] == "each other") {
            continue
        }
        if (item[i] == "every folder above") {
            for (lower in level) {
                if (top_of_key(lower) == lib && level[lower] < e) {
                    allowed[lib, e, name_of_key(lower)] = 1
                }
            }
        } else if (!((lib, item[i]) in level)) {
            fail(where ": layer entry of " entry_names[lib, e] " names \"" item[i] "\" after its \";\", which is no folder listed in it or before it")
        } else if (level[lib, item[i]] > e) {
            fail(where ": layer entry lets " entry_names[lib, e] " include " item[i] ", which is listed after it: an include that runs upward")
        } else {
            allowed[lib, e, item[i]] = 1
        }
    }
}

function top_of_key(key) {
    return substr(key, 1, index(key, SUBSEP) - 1)
}

function name_of_key(key) {
    return substr(key, index(key, SUBSEP) + 1)
}

function check_include(found,    at, path, number, text, target, lib, target_lib, folder, target_folder, where, rules) {
    at = index(found, ":")
    path = substr(found, 1, at - 1)
    found = substr(found, at + 1)
    at = index(found, ":")
    number = substr(found, 1, at - 1)
    text = substr(found, at + 1)
    if (!match(text, /"[^"]*"/)) {
        return
    }
    target = substr(text, RSTART + 1, RLENGTH - 2)
    target_lib = top_of(target)
    if (!(target_lib in is_known)) {
        return
    }
    includes++
    lib = top_of(path)
    where = path ":" number ": #include \"" target "\""
    if (target_lib != lib) {
        rules = "a library includes only the libraries its faceoff_library DEPS name and theirs (" lib ": " reach_list[lib] ")"
        if ((target_lib, lib) in reach) {
            fail(where " runs upward: " target_lib " links " lib "; " rules)
        } else if (!((lib, target_lib) in reach)) {
            fail(where ": " lib " does not link " target_lib "; " rules)
        }
        return
    }
    if (!(lib in entries)) {
        return
    }
    folder = folder_of(path)
    target_folder = folder_of(target)
    # A folder with no entry is reported once, as a folder.
    if (folder == target_folder || !((lib, folder) in level) || !((lib, target_folder) in level)) {
        return
    }
    rules = lib "/CMakeLists.txt's layer comment"
    if (level[lib, target_folder] > level[lib, folder]) {
        fail(where " runs upward: " label(lib, target_folder) " is listed after " label(lib, folder) " in " rules)
    } else if (level[lib, target_folder] < level[lib, folder] && !((lib, level[lib, folder], target_folder) in allowed)) {
        fail(where ": the entry of " label(lib, folder) " in " rules " does not name " target_folder " (it names: " named[lib, level[lib, folder]] ")")
    }
}

function label(lib, folder) {
    return folder == lib ? "\"" lib "\" (the files directly in " lib "/)" : lib "/" folder "/"
}

function check_folders_listed(lib,    key, folder) {
    for (key in present) {
        if (top_of_key(key) != lib) {
            continue
        }
        folder = name_of_key(key)
        if (!((lib, folder) in level)) {
            if (folder == lib) {
                fail(present[key] ": the files directly in " lib "/ are in no entry of " lib "/CMakeLists.txt's layer comment (they go by \"" lib "\")")
            } else {
                fail(present[key] ": " label(lib, folder) " is in no entry of " lib "/CMakeLists.txt's layer comment")
            }
        }
    }
    for (key in level) {
        if (top_of_key(key) == lib && !((key) in present)) {
            fail(lib "/CMakeLists.txt:" entry_line[lib, level[key]] ": layer entry lists " name_of_key(key) ", which has no files in " lib "/")
        }
    }
}

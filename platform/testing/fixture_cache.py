# Files the test scripts make the same way on every run (encodes by ffmpeg, lame and sox, signals
# written here, reference decodes), made once per build tree in build/fixture-cache as the C++
# tests' fixture_cache.h does, and copied from there. A key names everything a file's making
# depends on, the tools' versions included, so a changed recipe or tool makes a new file; a file
# is made under a name of its own and renamed into place, so runs at the same moment find it whole.
import concurrent.futures
import hashlib
import os
import re
import shutil
import subprocess
import threading

# The files one ffmpeg process is given at the most: its start costs as much CPU as its work on
# a few files, so it takes many, but not so many that the other cores wait idle for it.
FILES_PER_FFMPEG = 24


def workers():
    """The cores this process may run on: the size of a pool that keeps them all busy."""
    return len(os.sched_getaffinity(0))


def folder(near):
    """The build tree's cache, for a path inside the tree; else a cache inside `near` itself."""
    at = os.path.abspath(near)
    while True:
        if os.path.exists(os.path.join(at, "CMakeCache.txt")):
            return os.path.join(at, "fixture-cache")
        parent = os.path.dirname(at)
        if parent == at:
            return os.path.join(os.path.abspath(near), "fixture-cache")
        at = parent


_versions = {}
_versions_lock = threading.Lock()


def version(*command):
    """What `command` (a tool asked for its version) prints, hashed: asked once a process."""
    with _versions_lock:
        if command not in _versions:
            run = subprocess.run(command, capture_output=True, check=True)
            _versions[command] = hashlib.sha256(run.stdout + run.stderr).hexdigest()[:16]
        return _versions[command]


def digest(path):
    """The hash of a file's bytes, for keys of what is made from it."""
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def program_digest(program):
    """The hash of a program and of every library it loads, for keys of what it writes."""
    listing = subprocess.run(["ldd", program], capture_output=True, text=True, check=True).stdout
    h = hashlib.sha256()
    for path in [program, *sorted(set(re.findall(r"=> (/\S+)", listing)))]:
        with open(path, "rb") as f:
            h.update(f.read())
    return h.hexdigest()[:16]


def source_digest(path):
    """The hash of a script, for the keys of what its own code writes."""
    return digest(path)[:16]


def key(*parts):
    return "|".join(str(p) for p in parts)


def path(cache, k):
    """The cache's file for key `k`: its readable start, and a hash of the whole."""
    start = "".join(c if c.isalnum() else "-" for c in k[:40])
    return os.path.join(cache, f"{start}-{hashlib.sha256(k.encode()).hexdigest()[:20]}")


def making(final):
    """The name a file is made under before it is renamed to `final`."""
    return f"{final}.{os.getpid()}-{threading.get_ident()}"


def files(cache, keys, make):
    """The cache's files for `keys`. The missing ones are made at once by make([(index, file)]),
    which writes each file it is given; each is renamed into place."""
    os.makedirs(cache, exist_ok=True)
    finals = [path(cache, k) for k in keys]
    missing = [(i, making(f)) for i, f in enumerate(finals) if not os.path.exists(f)]
    if missing:
        try:
            make(missing)
            for i, made in missing:
                os.replace(made, finals[i])
        finally:
            for _, made in missing:
                if os.path.exists(made):
                    os.remove(made)
    return finals


def file(cache, k, make):
    """The cache's file for key `k`, made by make(file) when it is missing."""
    return files(cache, [k], lambda missing: make(missing[0][1]))[0]


def printed(cache, k, command):
    """What `command` prints, from the cache: `k` names all it depends on."""
    def run(made):
        with open(made, "wb") as out:
            subprocess.run(command, check=True, stdout=out)
    with open(file(cache, k, run), "rb") as f:
        return f.read()


def copy(cache, k, make, target):
    """`target` as make(file) makes it, copied from the cache."""
    shutil.copyfile(file(cache, k, make), target)
    return target


def ffmpeg_files(cache, jobs, targets=None):
    """The files ffmpeg writes for `jobs`, from the cache, or copied from there to `targets`. A
    job is (what, inputs, options): what names what the inputs hold (a file's digest, where it
    reads one), options are the output's. The missing ones are written in as few processes as
    keep the cores busy."""
    def run(group):
        inputs = [a for i, _ in group for a in jobs[i][1]]
        outputs = [a for n, (i, made) in enumerate(group) for a in ["-map", f"{n}:a", *jobs[i][2], made]]
        subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", *inputs, *outputs], check=True)

    def make(missing):
        count = min(workers(), -(-len(missing) // FILES_PER_FFMPEG))
        with concurrent.futures.ThreadPoolExecutor(count) as pool:
            list(pool.map(run, [missing[k::count] for k in range(count)]))
    ffmpeg = version("ffmpeg", "-version")
    made = files(cache, [key(*what, *options, ffmpeg) for what, _, options in jobs], make)
    if targets is None:
        return made
    for cached, target in zip(made, targets):
        shutil.copyfile(cached, target)
    return targets


def ffprobe(cache, path, *options):
    """What ffprobe prints of the file with `options`, from the cache."""
    k = key("ffprobe", os.path.basename(path), digest(path), *options, version("ffprobe", "-version"))
    return printed(cache, k, ["ffprobe", *options, path]).decode()

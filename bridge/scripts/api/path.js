  // ---- path: the user's standard folders and path texts ---------------------

  // The codes by which the core names the standard folders.
  const BaseDirectory = Object.freeze({
    Audio: 1,
    Cache: 2,
    Config: 3,
    Data: 4,
    LocalData: 5,
    Document: 6,
    Download: 7,
    Picture: 8,
    Public: 9,
    Video: 10,
    Resource: 11,
    Temp: 12,
    AppConfig: 13,
    AppData: 14,
    AppLocalData: 15,
    AppCache: 16,
    AppLog: 17,
    Desktop: 18,
    Executable: 19,
    Font: 20,
    Home: 21,
    Runtime: 22,
    Template: 23
  })

  // The folder of a code; rejects with "unknown path" where the system has
  // none.
  async function resolveDirectory(directory) {
    return invoke('plugin:path|resolve_directory', { directory })
  }

  const directoryFunctions = {
    appCacheDir: BaseDirectory.AppCache,
    appConfigDir: BaseDirectory.AppConfig,
    appDataDir: BaseDirectory.AppData,
    appLocalDataDir: BaseDirectory.AppLocalData,
    appLogDir: BaseDirectory.AppLog,
    audioDir: BaseDirectory.Audio,
    cacheDir: BaseDirectory.Cache,
    configDir: BaseDirectory.Config,
    dataDir: BaseDirectory.Data,
    desktopDir: BaseDirectory.Desktop,
    documentDir: BaseDirectory.Document,
    downloadDir: BaseDirectory.Download,
    executableDir: BaseDirectory.Executable,
    fontDir: BaseDirectory.Font,
    homeDir: BaseDirectory.Home,
    localDataDir: BaseDirectory.LocalData,
    pictureDir: BaseDirectory.Picture,
    publicDir: BaseDirectory.Public,
    resourceDir: BaseDirectory.Resource,
    runtimeDir: BaseDirectory.Runtime,
    templateDir: BaseDirectory.Template,
    tempDir: BaseDirectory.Temp,
    videoDir: BaseDirectory.Video
  }
  const directories = {}
  for (const [name, directory] of Object.entries(directoryFunctions)) {
    // A named function, so that stack traces and name show which folder.
    directories[name] = { [name]: () => resolveDirectory(directory) }[name]
  }

  // A file the launcher was delivered with; the path cannot leave the
  // resource folder ("..", roots and drives become names below it).
  async function resolveResource(resourcePath) {
    return invoke('plugin:path|resolve_directory', {
      directory: BaseDirectory.Resource,
      path: resourcePath
    })
  }

  async function resolve(...paths) {
    return invoke('plugin:path|resolve', { paths })
  }

  async function normalize(path) {
    return invoke('plugin:path|normalize', { path })
  }

  async function join(...paths) {
    return invoke('plugin:path|join', { paths })
  }

  async function dirname(path) {
    return invoke('plugin:path|dirname', { path })
  }

  async function extname(path) {
    return invoke('plugin:path|extname', { path })
  }

  async function basename(path, ext) {
    return invoke('plugin:path|basename', { path, ext })
  }

  async function isAbsolute(path) {
    return invoke('plugin:path|is_absolute', { path })
  }

  // The separator of path components on this system.
  function sep() {
    return internals().plugins.path.sep
  }

  // The delimiter of path lists on this system.
  function delimiter() {
    return internals().plugins.path.delimiter
  }

  namespaces.path = Object.freeze({
    BaseDirectory,
    ...directories,
    basename,
    delimiter,
    dirname,
    extname,
    isAbsolute,
    join,
    normalize,
    resolve,
    resolveResource,
    sep
  })

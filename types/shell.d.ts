// Typed declarations of the page API that the launcher gives every page: the public object
// `window.__SHELL__` and the bridge globals a page may use. Game and front-end developers
// reference this file; `scripts/test` checks it against types/sample/.
//
// One section per namespace, in the order of `ShellApi` below. A namespace that is added to the
// page API adds its interface here and its member to `ShellApi`.

export {};

declare global {
  // ---- core ----------------------------------------------------------------

  namespace ShellCore {
    /** Options of a call: extra request headers. */
    interface InvokeOptions {
      headers?: Record<string, string> | Headers;
    }

    /** The arguments of a call: an object of named arguments, or raw bytes. */
    type InvokeArgs = Record<string, unknown> | number[] | ArrayBuffer | Uint8Array;

    /** Receives the messages a command streams to the page, in sending order. */
    class Channel<T = unknown> {
      constructor(onmessage?: (response: T) => void);
      readonly id: number;
      onmessage: (response: T) => void;
      cleanupCallback(): void;
      toJSON(): string;
    }

    /** A native object the core keeps for this page, under a resource id. */
    class Resource {
      constructor(rid: number);
      readonly rid: number;
      close(): Promise<void>;
    }

    class PluginListener {
      constructor(plugin: string, event: string, channelId: number);
      plugin: string;
      event: string;
      channelId: number;
      unregister(): Promise<void>;
    }

    interface Namespace {
      invoke<T>(cmd: string, args?: InvokeArgs, options?: InvokeOptions): Promise<T>;
      transformCallback<T = unknown>(callback?: (response: T) => void, once?: boolean): number;
      convertFileSrc(filePath: string, protocol?: string): string;
      isShell(): boolean;
      checkPermissions<T>(plugin: string): Promise<T>;
      requestPermissions<T>(plugin: string): Promise<T>;
      readonly SERIALIZE_TO_IPC_FN: '__SHELL_TO_IPC_KEY__';
      Channel: typeof Channel;
      Resource: typeof Resource;
      PluginListener: typeof PluginListener;
      addPluginListener<T>(
        plugin: string,
        event: string,
        callback: (payload: T) => void
      ): Promise<PluginListener>;
    }
  }

  // ---- app -------------------------------------------------------------------

  namespace ShellApp {
    /** The kinds of installer the launcher may have been delivered in. */
    enum BundleType {
      Nsis = 'nsis',
      Msi = 'msi',
      Deb = 'deb',
      Rpm = 'rpm',
      AppImage = 'appimage',
      App = 'app',
    }

    type Theme = 'light' | 'dark';

    interface Namespace {
      readonly BundleType: typeof BundleType;
      getName(): Promise<string>;
      getVersion(): Promise<string>;
      getIdentifier(): Promise<string>;
      /** The version of the page bridge. */
      getShellVersion(): Promise<string>;
      /** How the launcher was installed; null for a program no installer delivered. */
      getBundleType(): Promise<BundleType | null>;
      supportsMultipleWindows(): Promise<boolean>;
      // The launcher refuses the calls below: no capability grants them.
      show(): Promise<void>;
      hide(): Promise<void>;
      setTheme(theme?: Theme | null): Promise<void>;
      setDockVisibility(visible: boolean): Promise<void>;
      fetchDataStoreIdentifiers(): Promise<number[][]>;
      removeDataStore(uuid: number[]): Promise<void>;
      defaultWindowIcon(): Promise<ShellCore.Resource | null>;
      onBackButtonPress(handler: (payload: unknown) => void): Promise<ShellCore.PluginListener>;
    }
  }

  // ---- path ------------------------------------------------------------------

  namespace ShellPath {
    /** The codes by which the launcher names the standard folders. */
    enum BaseDirectory {
      Audio = 1,
      Cache = 2,
      Config = 3,
      Data = 4,
      LocalData = 5,
      Document = 6,
      Download = 7,
      Picture = 8,
      Public = 9,
      Video = 10,
      Resource = 11,
      Temp = 12,
      AppConfig = 13,
      AppData = 14,
      AppLocalData = 15,
      AppCache = 16,
      AppLog = 17,
      Desktop = 18,
      Executable = 19,
      Font = 20,
      Home = 21,
      Runtime = 22,
      Template = 23,
    }

    /** Each answers the folder, or rejects with "unknown path" where the system has none. */
    type DirectoryFunction = () => Promise<string>;

    interface Namespace {
      readonly BaseDirectory: typeof BaseDirectory;
      appCacheDir: DirectoryFunction;
      appConfigDir: DirectoryFunction;
      appDataDir: DirectoryFunction;
      appLocalDataDir: DirectoryFunction;
      appLogDir: DirectoryFunction;
      audioDir: DirectoryFunction;
      cacheDir: DirectoryFunction;
      configDir: DirectoryFunction;
      dataDir: DirectoryFunction;
      desktopDir: DirectoryFunction;
      documentDir: DirectoryFunction;
      downloadDir: DirectoryFunction;
      executableDir: DirectoryFunction;
      fontDir: DirectoryFunction;
      homeDir: DirectoryFunction;
      localDataDir: DirectoryFunction;
      pictureDir: DirectoryFunction;
      publicDir: DirectoryFunction;
      resourceDir: DirectoryFunction;
      runtimeDir: DirectoryFunction;
      templateDir: DirectoryFunction;
      tempDir: DirectoryFunction;
      videoDir: DirectoryFunction;
      /** A file the launcher was delivered with; the path cannot leave the resource folder. */
      resolveResource(resourcePath: string): Promise<string>;
      /** An absolute path: the current directory with each path added in turn. */
      resolve(...paths: string[]): Promise<string>;
      normalize(path: string): Promise<string>;
      join(...paths: string[]): Promise<string>;
      /** Rejects with "path does not have a parent" for a root or the empty path. */
      dirname(path: string): Promise<string>;
      /** The extension without its dot; rejects with "path does not have an extension". */
      extname(path: string): Promise<string>;
      /** The last component less `ext`; rejects with "path does not have a basename". */
      basename(path: string, ext?: string): Promise<string>;
      isAbsolute(path: string): Promise<boolean>;
      /** The separator of path components on this system: "/" on Linux. */
      sep(): string;
      /** The delimiter of path lists on this system: ":" on Linux. */
      delimiter(): string;
    }
  }

  // ---- the public API object -------------------------------------------------

  interface ShellApi {
    readonly core: ShellCore.Namespace;
    readonly app: ShellApp.Namespace;
    readonly path: ShellPath.Namespace;
  }

  // ---- bridge globals ----------------------------------------------------------

  interface ShellInternals {
    readonly plugins: Record<string, unknown>;
    readonly metadata: {
      readonly currentWindow: { readonly label: string };
      readonly currentWebview: { readonly label: string };
    };
    invoke<T>(cmd: string, args?: ShellCore.InvokeArgs, options?: ShellCore.InvokeOptions): Promise<T>;
    transformCallback<T = unknown>(callback?: (response: T) => void, once?: boolean): number;
    unregisterCallback(id: number): void;
    runCallback(id: number, data: unknown): void;
    convertFileSrc(filePath: string, protocol?: string): string;
  }

  interface Window {
    __SHELL__: ShellApi;
    readonly __SHELL_INTERNALS__: ShellInternals;
    readonly isShell: true;
  }
  var __SHELL__: ShellApi;
}
